/*
 * Passes the value to NumberFormat, which picks the current language.
 */
#include "NumberText.h"

#include "engine/NumberFormat.h"

namespace Lumo {

std::string NumberText::Grouped(std::int64_t value) {
    return NumberFormat::Grouped(value);
}

}  // namespace Lumo
