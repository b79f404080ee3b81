/*
 * Holds the parts of reading and writing data files that do not depend on the record type. For
 * reading, Parse turns text into a Json tree under stricter rules than the library's, then
 * JsonReader walks the tree and reports trouble through Fail with the file and member path. For
 * writing, Format lays out the tree that JsonWriter built. Text and structure errors leave as
 * JsonError, and a rule reported by a record's Validate as DataError.
 */
#include "core/ObjectSerializer.h"

#include <set>

namespace Fondant::Core {

// With path "goals[2]" and member "amount" the message names "goals[2].amount".
void Validation::Fail(std::string_view member, std::string_view problem) const {
    throw DataError(source + ": member " + Detail::Quoted(Detail::JoinPath(path, member)) + ": " +
                    std::string(problem));
}

void JsonReader::Fail(std::string_view problem) const {
    // An empty path means the document's root, which has no member to name.
    if (path.empty()) {
        throw JsonError(source + ": " + std::string(problem));
    }
    throw JsonError(source + ": member " + Detail::Quoted(path) + ": " + std::string(problem));
}

void JsonReader::FailKind(const char* expected, const Json& found) const {
    Fail(std::string("expected ") + expected + ", found " + Detail::KindOf(found));
}

int JsonReader::ReadInt(const Json& json) const {
    // True for signed and unsigned numbers alike, but not for 3.0, which the parser stores as a
    // fraction.
    if (!json.is_number_integer()) {
        FailKind("a whole number", json);
    }
    // The parser stores numbers without a minus sign as unsigned. Read as int64_t,
    // 18446744073709551615 would become -1 and pass the range test below.
    if (json.is_number_unsigned()) {
        const auto number = json.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            Fail("number out of range");
        }
        return static_cast<int>(number);
    }
    const auto number = json.get<int64_t>();
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
        Fail("number out of range");
    }
    return static_cast<int>(number);
}

namespace Detail {

std::string JoinPath(std::string_view path, std::string_view member) {
    // Keeps a top-level member free of a leading dot.
    if (path.empty()) {
        return std::string(member);
    }
    return std::string(path) + "." + std::string(member);
}

std::string IndexPath(std::string_view path, size_t index) {
    return std::string(path) + "[" + std::to_string(index) + "]";
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

const char* KindOf(const Json& json) {
    switch (json.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "true or false";
        case Json::value_t::number_float:
            return "a fraction";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "a whole number";
        default:
            return "something else";
    }
}

// 0.8f read back must print as 0.8, not 0.800000011920929.
double ShortestDouble(float value) {
    // to_chars writes the fewest digits that read back as the same float, and strtod then gives
    // the double nearest to that text. It adds no terminator, which strtod needs, so one is set by
    // hand.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) {
        return value;
    }
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

}  // namespace Detail

namespace {
// The library's messages start with "[json.exception.parse_error.101] "; ours name the file.
std::string WithoutPrefix(std::string what) {
    // Cuts only when both the opening bracket and "] " are there; other messages pass unchanged.
    if (const size_t close = what.find("] "); what.starts_with("[") && close != std::string::npos) {
        what = what.substr(close + 2);
    }
    return what;
}

// Where the parser is, for a number too large to read: the library names neither file nor member.
struct OpenValue {
    // One entry stands for each container still open, the outermost first.
    bool array = false;
    size_t elements = 0;  // arrays: elements completed so far
    std::string key;      // objects: the member being read
    std::set<std::string> names;
};

std::string PathOf(const std::vector<OpenValue>& open) {
    std::string path;
    // An object at "goals", a list with 2 elements done and an object at "amount" build up
    // "goals", "goals[2]", "goals[2].amount".
    for (const OpenValue& value : open) {
        path = value.array ? Detail::IndexPath(path, value.elements) : Detail::JoinPath(path, value.key);
    }
    return path;
}
}  // namespace

Json ObjectSerializer::Parse(std::string_view text, std::string_view source) {
    const std::string name(source);
    // The parser stops at a NUL byte as if the text ended there; a file holding one is damaged.
    if (const size_t at = text.find('\0'); at != std::string_view::npos) {
        throw JsonError(name + ": not valid JSON: a NUL byte at offset " + std::to_string(at));
    }
    // The parser keeps the last of two equal member names; a data file with both is a mistake.
    std::vector<OpenValue> open;
    // The callback does not filter, as it returns true for each event; it only tracks the position
    // in `open` and refuses repeated names.
    Json::parser_callback_t callback = [&open, &name](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                open.push_back(OpenValue{event == Json::parse_event_t::array_start, 0, {}, {}});
                break;
            case Json::parse_event_t::key:
                // Stored before the repeat test, so that PathOf names the repeated member itself.
                // It stays until the next key, and so also places an error in the member's value.
                open.back().key = parsed.get<std::string>();
                if (!open.back().names.insert(open.back().key).second) {
                    throw JsonError(name + ": member " + Detail::Quoted(PathOf(open)) +
                                    " appears twice in one object");
                }
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                // A closed container is also a finished value of its parent, hence the fall
                // through to the count. In [[1], 2] closing the inner list raises the outer count
                // to 1, the index of the 2.
                open.pop_back();
                [[fallthrough]];
            case Json::parse_event_t::value:
                // Empty once the root has closed. Objects need no count, since the key gives the
                // place.
                if (!open.empty() && open.back().array) {
                    ++open.back().elements;
                }
                break;
        }
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), callback);
    } catch (const nlohmann::json::out_of_range& error) {
        // A number beyond the range of a double ("1e400").
        const std::string path = PathOf(open);
        // `open` lives outside the try block and still shows where the parser stopped: in {"a":
        // [1, 1e400]} one element is complete, so the path is "a[1]".
        throw JsonError(name + (path.empty() ? "" : ": member " + Detail::Quoted(path)) +
                        ": number out of range (" + WithoutPrefix(error.what()) + ")");
    } catch (const nlohmann::json::exception& error) {
        throw JsonError(name + ": not valid JSON: " + WithoutPrefix(error.what()));
    }
}

namespace {
bool IsListOfRecords(const Json& json) {
    // An empty list is left to dump, which writes it as [] on the member's line.
    if (!json.is_array() || json.empty()) {
        return false;
    }
    for (const auto& item : json) {
        // Null counts as a record because a list of polymorphic entries may hold nulls.
        if (!item.is_object() && !item.is_null()) {
            return false;
        }
    }
    return true;
}
}  // namespace

// Breaks lines at two levels only: the root's members, and the entries of a list of records.
// Deeper values stay compact, so {"id":1,"goals":[{"n":2}]} puts {"n":2} on a line of its own.
std::string ObjectSerializer::Format(const Json& json) {
    if (!json.is_object() || json.empty()) {
        return json.dump() + "\n";
    }
    std::string out = "{\n";
    // Counts down to tell the last member, which takes no comma.
    size_t left = json.size();
    for (const auto& [name, value] : json.items()) {
        // The name goes through Json so that quotes and backslashes in it are escaped.
        out += "  " + Json(name).dump() + ": ";
        if (IsListOfRecords(value)) {
            out += "[\n";
            for (size_t i = 0; i < value.size(); ++i) {
                out += "    " + value[i].dump() + (i + 1 < value.size() ? ",\n" : "\n");
            }
            out += "  ]";
        } else {
            out += value.dump();
        }
        out += (--left > 0) ? ",\n" : "\n";
    }
    out += "}\n";
    return out;
}

}  // namespace Fondant::Core
