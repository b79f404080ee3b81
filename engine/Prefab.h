#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Lumo {

class Object;

// A prefab is a named builder that gives a fresh object its components and children.
using PrefabBuilder = std::function<void(Object&)>;

class Prefabs {
public:
    static void Register(std::string name, PrefabBuilder builder);
    static bool Has(std::string_view name);
    // Null (and an error in the log) for an unknown name.
    static Object* Instantiate(std::string_view name, Object* parent = nullptr);
    static Object* Instantiate(const PrefabBuilder& builder, std::string objectName, Object* parent = nullptr);
    static void ClearRegistry();  // tests
};

}  // namespace Lumo
