# Run by CPack on its staging tree before the Debian package is made: Debian's games keep
# their programs in /usr/games (policy 11.11), where a plain install puts them in bin/. The
# game still finds its assets: /usr/games/../share/fondant is /usr/share/fondant.
file(GLOB staged_bins "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
if(NOT staged_bins)
  message(FATAL_ERROR "no programs staged under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
set(games "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/games")
file(MAKE_DIRECTORY "${games}")
foreach(program ${staged_bins})
  get_filename_component(name "${program}" NAME)
  file(RENAME "${program}" "${games}/${name}")
endforeach()
file(REMOVE_RECURSE "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin")
