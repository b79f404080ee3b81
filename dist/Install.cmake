# Programs go to bin/, everything else under share/, as Debian's games lay themselves out;
# the game finds share/fondant from its own location, so any prefix works.
include(GNUInstallDirs)

set(FONDANT_DATA_DESTINATION "${CMAKE_INSTALL_DATADIR}/fondant")
# The AppStream id is reverse DNS; the desktop entry keeps the plain name players type.
set(FONDANT_APPSTREAM_ID "org.fondant.Fondant")

# fondant_program(TARGET SECTION): installs a program and a man page made from its --help
# text (section 6 for the game, 1 for the tools), so the two always say the same.
function(fondant_program target section)
  install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  set(page "${CMAKE_BINARY_DIR}/man/${target}.${section}.gz")
  add_custom_command(
    OUTPUT "${page}"
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${target}>" "-DOUTPUT=${page}"
            -P "${PROJECT_SOURCE_DIR}/dist/Compress.cmake"
    DEPENDS ${target} "${PROJECT_SOURCE_DIR}/dist/Compress.cmake"
    COMMENT "Man page of ${target}"
    VERBATIM)
  add_custom_target(${target}_man ALL DEPENDS "${page}")
  install(FILES "${page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${section}")
endfunction()
