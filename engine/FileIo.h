#pragma once

#include <string_view>

namespace Lumo {

// Writes all of `data` to the descriptor, going on after short writes and interrupts. False on
// any other error, with errno set by the failed write.
bool WriteAll(int fd, std::string_view data);

}  // namespace Lumo
