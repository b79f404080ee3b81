#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

}  // namespace FuzzCheck
