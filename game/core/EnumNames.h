#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace Fondant::Core {

// One member of an enumeration as it appears in data files.
template <class E>
struct EnumMember {
    std::string_view name;
    E value;
};

// Every enumeration used in data files provides, next to its declaration,
//   std::span<const Fondant::Core::EnumMember<E>> EnumMembers(E);
//   std::string_view EnumTypeName(E);
// found by argument-dependent lookup; the helpers below work from that table.

template <class E>
std::string_view EnumName(E value) {
    for (const auto& member : EnumMembers(E{})) {
        if (member.value == value) {
            return member.name;
        }
    }
    return {};
}

template <class E>
std::optional<E> EnumFromName(std::string_view name) {
    for (const auto& member : EnumMembers(E{})) {
        if (member.name == name) {
            return member.value;
        }
    }
    return std::nullopt;
}

template <class E>
bool EnumIsMember(E value) {
    for (const auto& member : EnumMembers(E{})) {
        if (member.value == value) {
            return true;
        }
    }
    return false;
}

}  // namespace Fondant::Core
