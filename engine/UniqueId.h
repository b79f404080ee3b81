#pragma once

#include <string>

namespace Lumo {

// Ids no one can guess or repeat: account ids, purchase ids, transaction keys, request ids and
// the names of files made per grant. The one maker of them for the game, the SDK and the host.
class UniqueId {
public:
    // 128 bits from the system's secure random source, as 32 lower-case hexadecimal digits.
    static std::string Hex32();
};

}  // namespace Lumo
