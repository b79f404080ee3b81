#include "UniqueId.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace Lumo {

std::string UniqueId::Hex32() {
    unsigned char bits[16];
    size_t have = 0;
    while (have < sizeof bits) {
        // The kernel's pool: safe from any thread, and nothing an observer of earlier ids can predict.
        const ssize_t got = ::getrandom(bits + have, sizeof bits - have, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("no random source for a new id");
        }
        have += static_cast<size_t>(got);
    }
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text(32, '0');
    for (size_t i = 0; i < sizeof bits; ++i) {
        text[2 * i] = Hex[bits[i] >> 4];
        text[2 * i + 1] = Hex[bits[i] & 0x0F];
    }
    return text;
}

}  // namespace Lumo
