#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EnumNames.h"
#include "core/Errors.h"
#include "core/PolymorphicType.h"

// Reads and writes the game's data files (levels, configuration) into plain records.
//
// A record type lists its members once, for both directions:
//   template <class V, class Self> static void Fields(V& v, Self& self) { v.Field("id", self.id); ... }
// Members are ints, 32-bit floats, bools, strings, enumerations (written by name, read by name or
// value), other records, vectors of these, maps keyed by an enumeration, and unique_ptrs to a
// polymorphic base, tagged in the file by "$type" (null allowed). A record may also have
//   void Validate(Fondant::Core::Validation& check) const;
// for rules its member types cannot express.
//
// Reading is strict: an unknown or repeated member, a wrong type, an unknown name or a missing
// required member fails with a message naming the file and the member path; the record being
// read is thrown away, so no partly filled record is ever handed out.
namespace Fondant::Core {

using Json = nlohmann::ordered_json;

// Handed to a record's Validate: reports a rule broken by one of its members.
class Validation {
public:
    Validation(std::string_view source, std::string_view path) : source(source), path(path) {}
    // Throws DataError "<source>: member "<path.member>": <problem>".
    [[noreturn]] void Fail(std::string_view member, std::string_view problem) const;

private:
    std::string source;
    std::string path;
};

namespace Detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class T>
struct IsUniquePtr : std::false_type {};
template <class T, class D>
struct IsUniquePtr<std::unique_ptr<T, D>> : std::true_type {};

std::string JoinPath(std::string_view path, std::string_view member);
std::string IndexPath(std::string_view path, size_t index);
std::string Quoted(std::string_view text);
const char* KindOf(const Json& json);
double ShortestDouble(float value);
}  // namespace Detail

template <class T>
concept SerializedEnum = std::is_enum_v<T> && requires(T e) {
    EnumMembers(e);
    EnumTypeName(e);
};

template <class T>
concept PolymorphicBase = requires(const T* p) {
    PolymorphicTypes(p);
};

class JsonReader {
public:
    explicit JsonReader(std::string_view source) : source(source) {}

    // Reads `json` (the whole document) into `value`.
    template <class T>
    void ReadRoot(const Json& json, T& value) {
        path.clear();
        Read(json, value);
    }

    // Called from a record's Fields: reads one member of the object being read.
    template <class T>
    void Field(std::string_view name, T& value, Presence presence = Presence::Required) {
        seen.push_back(name);
        const auto it = current->find(std::string(name));
        if (it == current->end()) {
            if (presence == Presence::Required) {
                throw JsonError(source + ": missing member " + Detail::Quoted(Detail::JoinPath(path, name)));
            }
            return;
        }
        const size_t mark = path.size();
        path = Detail::JoinPath(path, name);
        Read(*it, value);
        path.resize(mark);
    }

    // Reads the object handed over by a polymorphic entry into its concrete class.
    template <class Derived>
    void ReadPendingObject(Derived& value) {
        ReadObject(*pending, value, true);
    }

    [[noreturn]] void Fail(std::string_view problem) const;

private:
    template <class T>
    void Read(const Json& json, T& value);
    template <class T>
    void ReadObject(const Json& json, T& value, bool tagged);
    template <class E>
    E ReadEnumName(std::string_view text) const;
    template <class E>
    E ReadEnumValue(int64_t number) const;
    template <class Base>
    void ReadPolymorphic(const Json& json, std::unique_ptr<Base>& value);
    int ReadInt(const Json& json) const;
    [[noreturn]] void FailKind(const char* expected, const Json& found) const;

    std::string source;
    std::string path;
    const Json* current = nullptr;
    const Json* pending = nullptr;
    std::vector<std::string_view> seen;  // members the current record asked for
};

class JsonWriter {
public:
    template <class T>
    Json WriteRoot(const T& value) {
        return Write(value);
    }

    template <class T>
    void Field(std::string_view name, const T& value, Presence = Presence::Required) {
        (*current)[std::string(name)] = Write(value);
    }

    // Writes the fields of a polymorphic entry's concrete class into the object being built.
    template <class Derived>
    void WritePendingFields(const Derived& value) {
        Derived::Fields(*this, value);
    }

private:
    template <class T>
    Json Write(const T& value);

    Json* current = nullptr;
};

// The serializer handed to FileUtils; it holds no state, so one may be shared freely.
class ObjectSerializer {
public:
    // Parses `text` (named `source` in every message) into a new T.
    template <class T>
    T Deserialize(std::string_view text, std::string_view source) const {
        const Json json = Parse(text, source);
        T value;
        JsonReader reader(source);
        reader.ReadRoot(json, value);
        return value;
    }

    template <class T>
    Json ToJson(const T& value) const {
        JsonWriter writer;
        return writer.WriteRoot(value);
    }

    // The layout of the data files: one member per line, entries of a list of records one per line.
    template <class T>
    std::string Serialize(const T& value) const {
        return Format(ToJson(value));
    }

    // Strict parse: no comments, no repeated member names. Throws JsonError naming `source`.
    static Json Parse(std::string_view text, std::string_view source);
    static std::string Format(const Json& json);
};

template <class Derived, class Base>
PolymorphicType<Base> MakePolymorphicType(std::string_view name) {
    return PolymorphicType<Base>{
        name,
        []() -> std::unique_ptr<Base> { return std::make_unique<Derived>(); },
        [](const Base& value) { return typeid(value) == typeid(Derived); },
        [](JsonReader& reader, Base& value) { reader.ReadPendingObject(static_cast<Derived&>(value)); },
        [](JsonWriter& writer, const Base& value) {
            writer.WritePendingFields(static_cast<const Derived&>(value));
        },
    };
}

// ---- reading ----

template <class T>
void JsonReader::Read(const Json& json, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) {
            FailKind("true or false", json);
        }
        value = json.get<bool>();
    } else if constexpr (std::is_same_v<T, int>) {
        value = ReadInt(json);
    } else if constexpr (std::is_same_v<T, float>) {
        if (!json.is_number()) {
            FailKind("a number", json);
        }
        const double number = json.get<double>();
        if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
            Fail("number out of range");
        }
        value = static_cast<float>(number);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) {
            FailKind("a string", json);
        }
        value = json.get<std::string>();
    } else if constexpr (SerializedEnum<T>) {
        if (json.is_string()) {
            value = ReadEnumName<T>(json.get_ref<const std::string&>());
        } else if (json.is_number_integer()) {
            value = ReadEnumValue<T>(static_cast<int64_t>(ReadInt(json)));
        } else {
            FailKind(("a " + std::string(EnumTypeName(T{})) + " name").c_str(), json);
        }
    } else if constexpr (Detail::IsVector<T>::value) {
        if (!json.is_array()) {
            FailKind("a list", json);
        }
        T items;
        items.resize(json.size());
        const size_t mark = path.size();
        for (size_t i = 0; i < json.size(); ++i) {
            path = Detail::IndexPath(path.substr(0, mark), i);
            Read(json[i], items[i]);
        }
        path.resize(mark);
        value = std::move(items);
    } else if constexpr (Detail::IsMap<T>::value) {
        using Key = typename T::key_type;
        static_assert(SerializedEnum<Key>, "maps in data files are keyed by an enumeration");
        if (!json.is_object()) {
            FailKind("an object", json);
        }
        // Entries the file gives replace the defaults; the others stay.
        T entries = value;
        std::vector<Key> given;
        const size_t mark = path.size();
        for (const auto& [name, item] : json.items()) {
            path = Detail::JoinPath(path.substr(0, mark), name);
            Key key{};
            int64_t number = 0;
            const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
            if (error == std::errc() && end == name.data() + name.size()) {
                key = ReadEnumValue<Key>(number);
            } else {
                key = ReadEnumName<Key>(name);
            }
            // "Bomb" and "1" name the same entry; one of them would silently win.
            for (const Key done : given) {
                if (done == key) {
                    Fail("given twice (by name and by value)");
                }
            }
            given.push_back(key);
            Read(item, entries[key]);
        }
        path.resize(mark);
        value = std::move(entries);
    } else if constexpr (Detail::IsUniquePtr<T>::value) {
        ReadPolymorphic(json, value);
    } else {
        ReadObject(json, value, false);
    }
}

template <class T>
void JsonReader::ReadObject(const Json& json, T& value, bool tagged) {
    if (!json.is_object()) {
        FailKind("an object", json);
    }
    const Json* outer = current;
    std::vector<std::string_view> outerSeen;
    outerSeen.swap(seen);
    current = &json;
    T::Fields(*this, value);
    for (const auto& [name, item] : json.items()) {
        if (tagged && name == "$type") {
            continue;
        }
        bool known = false;
        for (std::string_view field : seen) {
            known = known || field == name;
        }
        if (!known) {
            throw JsonError(source + ": unknown member " + Detail::Quoted(Detail::JoinPath(path, name)));
        }
    }
    current = outer;
    seen.swap(outerSeen);
    if constexpr (requires(const T& t, Validation& v) { t.Validate(v); }) {
        Validation check(source, path);
        value.Validate(check);
    }
}

template <class E>
E JsonReader::ReadEnumName(std::string_view text) const {
    if (const auto found = EnumFromName<E>(text)) {
        return *found;
    }
    Fail("unknown " + std::string(EnumTypeName(E{})) + " " + Detail::Quoted(text));
}

template <class E>
E JsonReader::ReadEnumValue(int64_t number) const {
    const auto value = static_cast<E>(number);
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max() ||
        !EnumIsMember(value)) {
        Fail("no " + std::string(EnumTypeName(E{})) + " has the value " + std::to_string(number));
    }
    return value;
}

template <class Base>
void JsonReader::ReadPolymorphic(const Json& json, std::unique_ptr<Base>& value) {
    static_assert(PolymorphicBase<Base>, "a unique_ptr member must point at a polymorphic base");
    if (json.is_null()) {
        value.reset();
        return;
    }
    if (!json.is_object()) {
        FailKind("an object or null", json);
    }
    const auto tag = json.find("$type");
    if (tag == json.end()) {
        throw JsonError(source + ": missing member " + Detail::Quoted(Detail::JoinPath(path, "$type")));
    }
    if (!tag->is_string()) {
        path = Detail::JoinPath(path, "$type");
        FailKind("a class name", *tag);
    }
    const std::string& name = tag->template get_ref<const std::string&>();
    for (const auto& type : PolymorphicTypes(static_cast<const Base*>(nullptr))) {
        if (type.name == name) {
            std::unique_ptr<Base> made = type.create();
            pending = &json;
            type.read(*this, *made);
            value = std::move(made);
            return;
        }
    }
    std::string choices;
    for (const auto& type : PolymorphicTypes(static_cast<const Base*>(nullptr))) {
        choices += (choices.empty() ? "" : ", ") + std::string(type.name);
    }
    path = Detail::JoinPath(path, "$type");
    Fail("unknown class " + Detail::Quoted(name) + " (one of " + choices + ")");
}

// ---- writing ----

template <class T>
Json JsonWriter::Write(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, std::string>) {
        return Json(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return Json(Detail::ShortestDouble(value));
    } else if constexpr (SerializedEnum<T>) {
        const std::string_view name = EnumName(value);
        if (name.empty()) {
            throw ArgumentError("no " + std::string(EnumTypeName(T{})) + " has the value " +
                                std::to_string(static_cast<int64_t>(value)));
        }
        return Json(std::string(name));
    } else if constexpr (Detail::IsVector<T>::value) {
        Json items = Json::array();
        for (const auto& item : value) {
            items.push_back(Write(item));
        }
        return items;
    } else if constexpr (Detail::IsMap<T>::value) {
        Json entries = Json::object();
        for (const auto& [key, item] : value) {
            entries[std::string(Write(key).template get<std::string>())] = Write(item);
        }
        return entries;
    } else if constexpr (Detail::IsUniquePtr<T>::value) {
        using Base = typename T::element_type;
        static_assert(PolymorphicBase<Base>, "a unique_ptr member must point at a polymorphic base");
        if (!value) {
            return Json(nullptr);
        }
        for (const auto& type : PolymorphicTypes(static_cast<const Base*>(nullptr))) {
            if (type.matches(*value)) {
                Json object = Json::object();
                object["$type"] = std::string(type.name);
                Json* outer = current;
                current = &object;
                type.write(*this, *value);
                current = outer;
                return object;
            }
        }
        throw ArgumentError(std::string("a class without a data file name: ") + typeid(*value).name());
    } else {
        Json object = Json::object();
        Json* outer = current;
        current = &object;
        T::Fields(*this, value);
        current = outer;
        return object;
    }
}

}  // namespace Fondant::Core
