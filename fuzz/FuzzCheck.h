#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

// What the targets share: the input as text, and a broken property reported as a crash, so that
// libFuzzer keeps the input that shows it.
namespace FuzzCheck {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void Require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

// Error messages of the data files name the file first.
inline void RequireNamed(std::string_view message, std::string_view source) {
    Require(message.substr(0, source.size() + 2) == std::string(source) + ": ",
            "an error message starts with the file's name");
}

// A directory of the run's own, on memory-backed storage where there is some (targets that write
// files sync them at every input), removed when the run ends.
inline std::filesystem::path ScratchDirectory(const char* name) {
    const std::filesystem::path root = std::filesystem::exists("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    static std::string made;
    made = (root / (std::string("fondant-fuzz-") + name + "-XXXXXX")).string();
    Require(mkdtemp(made.data()) != nullptr, "a scratch directory can be made");
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    return made;
}

}  // namespace FuzzCheck
