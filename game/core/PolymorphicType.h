#pragma once

#include <memory>
#include <span>
#include <string_view>

namespace Fondant::Core {

class JsonReader;
class JsonWriter;

// Whether a member must be present in a data file; an optional one keeps its default.
enum class Presence { Required, Optional };

// One concrete class of a polymorphic entry in a data file, tagged by `name` in "$type".
// A base class provides, next to its declaration,
//   std::span<const Fondant::Core::PolymorphicType<Base>> PolymorphicTypes(const Base*);
// found by argument-dependent lookup (see ObjectSerializer.h, MakePolymorphicType).
template <class Base>
struct PolymorphicType {
    std::string_view name;
    std::unique_ptr<Base> (*create)();
    bool (*matches)(const Base&);  // the exact class, not a subclass of it
    void (*read)(JsonReader&, Base&);
    void (*write)(JsonWriter&, const Base&);
};

}  // namespace Fondant::Core
