/*
 * Turns JSON text into insertion-ordered values and offers lookups that tolerate missing or
 * mistyped nodes. Parsing runs through Build, which feeds the library's SAX events to a Builder
 * that grows the tree in place and throws on broken limits. ParseStrict lets those errors out,
 * while the two Parse functions turn them into an empty object. JsonDocument also has the Builder
 * record a path and literal for each floating-point number, then converts the paths to node
 * addresses once the tree has stopped moving; its Text and Write look literals up by those
 * addresses.
 */
#include "sdk/json/JsonNode.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "sdk/json/MemberNames.h"

namespace OstrelSDK {

namespace {

// Builds the value from the parser's events, checking depth and repeated names on the way and
// noting where each fraction was written how.
class Builder {
public:
    using Exception = nlohmann::detail::exception;
    using Path = std::vector<size_t>;  // child positions from the root down

    Builder(bool rejectDuplicates, bool keepLiterals)
        : rejectDuplicates(rejectDuplicates), keepLiterals(keepLiterals) {}

    // Add never returns null, so the handlers report true and parsing goes on; refusals leave by
    // exception instead of by a false result.
    bool null() { return Add(nullptr) != nullptr; }
    bool boolean(bool value) { return Add(value) != nullptr; }
    bool number_integer(JsonValue::number_integer_t value) { return Add(value) != nullptr; }
    bool number_unsigned(JsonValue::number_unsigned_t value) { return Add(value) != nullptr; }
    // Also reached by integers too large for 64 bits, which the library hands over as doubles; the
    // literal is then the only place where all their digits survive.
    bool number_float(JsonValue::number_float_t value, const std::string& literal) {
        Add(value);
        if (keepLiterals) {
            Path path;
            // Runs after Add, so the innermost frame already points at this number. In
            // {"a":[1,2.50]} the object's last is 0 and the array's last is 1, giving the path 0,
            // 1 with the literal "2.50". A number that is the whole text gets an empty path.
            for (const Frame& frame : open) {
                path.push_back(frame.last);
            }
            written.emplace_back(std::move(path), literal);
        }
        return true;
    }
    // Copied, not moved: the parser keeps reusing its buffer instead of growing a new one for
    // every string of a long ledger.
    bool string(std::string& value) { return Add(JsonValue(value)) != nullptr; }
    bool binary(JsonValue::binary_t& value) { return Add(JsonValue::binary(std::move(value))) != nullptr; }
    bool start_object(size_t) {
        Open(JsonValue::object());
        return true;
    }
    bool key(std::string& name) {
        // Checked at the key, before its value is read, so a repeat is refused even if the value
        // after it is malformed.
        if (rejectDuplicates && Position(open.back(), name) != MemberNames::None) {
            throw JsonParseError(JsonParseError::Kind::DuplicateMember,
                                 "JSON object repeats the member \"" + name + "\"", name);
        }
        pendingKey = name;
        return true;
    }
    bool end_object() {
        open.pop_back();
        return true;
    }
    bool start_array(size_t) {
        Open(JsonValue::array());
        return true;
    }
    bool end_array() {
        open.pop_back();
        return true;
    }
    bool parse_error(size_t, const std::string&, const Exception& error) {
        throw JsonParseError(JsonParseError::Kind::Syntax, error.what());
    }

    JsonValue& Root() { return root; }
    const std::vector<std::pair<Path, std::string>>& Written() const { return written; }

private:
    struct Frame {
        // Points into the parent's storage. It stays valid because the parent gains no further
        // child until this frame is popped, so its vector cannot reallocate meanwhile.
        JsonValue* container;
        size_t last;  // position of the child added last
        // Where each member name stands: a long object (a ledger) costs a look-up per member,
        // not a scan of the members before it.
        MemberNames names;
    };

    // Object members lie in a vector, so a position leads straight to a name. The table stores
    // only hashes and positions and calls back here to compare the real text.
    static size_t Position(const Frame& frame, std::string_view name) {
        const auto& members = frame.container->get_ref<const JsonValue::object_t&>();
        return frame.names.Find(name, [&members](size_t i) -> const std::string& {
            return (members.begin() + static_cast<ptrdiff_t>(i))->first;
        });
    }

    // A repeated name keeps its first position and takes the last value, as the library does.
    JsonValue* Add(JsonValue value) {
        if (open.empty()) {
            root = std::move(value);
            return &root;
        }
        Frame& frame = open.back();
        if (frame.container->is_array()) {
            auto& elements = frame.container->get_ref<JsonValue::array_t&>();
            elements.push_back(std::move(value));
            frame.last = elements.size() - 1;
            return &elements.back();
        }
        auto& members = frame.container->get_ref<JsonValue::object_t&>();
        // Refusing repeats, key() has looked the name up already.
        size_t position = rejectDuplicates ? MemberNames::None : Position(frame, pendingKey);
        if (position == MemberNames::None) {
            position = members.size();
            members.emplace_back(std::move(pendingKey), std::move(value));
            // Reads the name back from the member, since pendingKey has just been moved from.
            frame.names.Add(members.back().first, position);
        } else {
            (members.begin() + static_cast<ptrdiff_t>(position))->second = std::move(value);
        }
        // Set for a repeated name too, so a literal recorded next gets the path of the member it
        // overwrote.
        frame.last = position;
        return &(members.begin() + static_cast<ptrdiff_t>(position))->second;
    }

    void Open(JsonValue container) {
        // Counts the containers already open: the 512th level is accepted and the 513th is
        // refused, before anything is added to the tree.
        if (open.size() >= static_cast<size_t>(JsonNode::MaxDepth)) {
            throw JsonParseError(
                JsonParseError::Kind::TooDeep,
                "JSON nesting is deeper than " + std::to_string(JsonNode::MaxDepth) + " levels");
        }
        // Attached to its parent while empty and then filled through the pointer, so closing a
        // container only pops its frame and no subtree is copied.
        JsonValue* added = Add(std::move(container));
        open.push_back(Frame{added, 0, {}});
    }

    bool rejectDuplicates;
    bool keepLiterals;
    JsonValue root;
    std::vector<Frame> open;
    std::string pendingKey;
    // Paths rather than addresses, because growing vectors move their elements while parsing is
    // under way.
    std::vector<std::pair<Path, std::string>> written;
};

// The parser stops at a NUL byte as if the text ended there, so what follows would be ignored
// unseen; a text holding one is damaged.
void Build(std::string_view text, Builder& builder) {
    if (text.find('\0') != std::string_view::npos) {
        throw JsonParseError(JsonParseError::Kind::Syntax, "JSON text holds a NUL byte");
    }
    try {
        // The result can be ignored because the Builder throws instead of returning false. Its
        // JsonParseError is not a library exception, so it passes the catch below with its kind
        // intact.
        JsonValue::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception& error) {
        throw JsonParseError(JsonParseError::Kind::Syntax, error.what());
    }
}

// The node a path leads to, or none when the value there has another shape.
JsonValue* Follow(JsonValue& root, const Builder::Path& path) {
    JsonValue* node = &root;
    for (const size_t position : path) {
        if (node->is_array() && position < node->size()) {
            node = &(*node)[position];
        } else if (node->is_object() && position < node->size()) {
            node =
                &(node->get_ref<JsonValue::object_t&>().begin() + static_cast<ptrdiff_t>(position))->second;
        } else {
            // Reached when a repeated member replaced the container this path ran through, for
            // example {"a":{"b":1.5},"a":5}, where the path 0, 0 ends at the 5.
            return nullptr;
        }
    }
    return node;
}

const JsonValue& EmptyArray() {
    // Static, because Elements returns a reference that must outlive the call.
    static const JsonValue empty = JsonValue::array();
    return empty;
}

}  // namespace

JsonValue JsonNode::ParseStrict(std::string_view text, bool rejectDuplicateMembers) {
    Builder builder(rejectDuplicateMembers, false);
    Build(text, builder);
    // Root returns a reference, so without the move the whole tree would be copied.
    return std::move(builder.Root());
}

JsonValue JsonNode::Parse(std::string_view text) noexcept {
    try {
        return ParseStrict(text, false);
    } catch (...) {
        return JsonValue::object();
    }
}

const JsonValue* JsonNode::Member(const JsonValue* value, std::string_view key) {
    if (!value || !value->is_object() || key.empty()) {
        return nullptr;
    }
    const auto found = value->find(key);
    return found == value->end() ? nullptr : &*found;
}

const JsonValue* JsonNode::Element(const JsonValue* value, int64_t index) {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (!value || !value->is_array() || index < 0 || static_cast<uint64_t>(index) >= value->size()) {
        return nullptr;
    }
    return &(*value)[static_cast<size_t>(index)];
}

size_t JsonNode::Count(const JsonValue* value) {
    if (!value || !(value->is_array() || value->is_object())) {
        return 0;
    }
    return value->size();
}

bool JsonNode::IsArray(const JsonValue* value) {
    return value && value->is_array();
}

const JsonValue& JsonNode::Elements(const JsonValue* value) {
    return IsArray(value) ? *value : EmptyArray();
}

std::optional<std::string> JsonNode::Text(const JsonValue* value) {
    if (!value) {
        return std::nullopt;
    }
    if (value->is_string()) {
        return value->get<std::string>();
    }
    if (value->is_number() || value->is_boolean()) {
        // The dump of a number or boolean has no quotes, so true gives "true" and 7 gives "7".
        return value->dump();
    }
    return std::nullopt;
}

double JsonNode::Number(const JsonValue* value) {
    return (value && value->is_number()) ? value->get<double>() : 0.0;
}

bool JsonNode::Boolean(const JsonValue* value) {
    return value && value->is_boolean() && value->get<bool>();
}

bool JsonNode::DeepEquals(const JsonValue& a, const JsonValue& b) {
    // A work list rather than recursion: a value built in code has no depth limit.
    std::vector<std::pair<const JsonValue*, const JsonValue*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        if (left->is_object() && right->is_object()) {
            // With equal sizes and unique names, finding every left name on the right is enough;
            // no second pass from the right is needed.
            if (left->size() != right->size()) {
                return false;
            }
            for (const auto& [name, value] : left->items()) {
                const auto match = right->find(name);
                if (match == right->end()) {
                    return false;
                }
                pending.emplace_back(&value, &*match);
            }
        } else if (left->is_array() && right->is_array()) {
            if (left->size() != right->size()) {
                return false;
            }
            for (size_t i = 0; i < left->size(); ++i) {
                pending.emplace_back(&(*left)[i], &(*right)[i]);
            }
        } else if (left->is_structured() || right->is_structured() || *left != *right) {
            return false;
        }
    }
    return true;
}

std::string JsonNode::Write(const JsonValue& value) {
    return value.dump();
}

JsonDocument JsonDocument::Parse(std::string_view text) noexcept {
    JsonDocument document;
    try {
        Builder builder(false, true);
        Build(text, builder);
        // The tree reaches its final place before any address is taken; a root that is itself a
        // number would otherwise change address with the move.
        document.root = std::make_unique<JsonValue>(std::move(builder.Root()));
        // Later entries for one place come from a repeated member whose last value counts.
        for (const auto& [path, literal] : builder.Written()) {
            JsonValue* node = Follow(*document.root, path);
            // The place may now hold something else: after {"a":1.50,"a":"x"} the path of 1.50
            // leads to a string, and its literal is dropped.
            if (node && node->is_number_float()) {
                document.literals[node] = literal;
            }
        }
        // Keeps only literals that the value alone would not reproduce: "2.5" goes, while "1.10"
        // stays because it dumps as "1.1". Done after the loop so that in {"a":1.10,"a":1.1} the
        // later literal first replaces the earlier one.
        std::erase_if(document.literals,
                      [](const auto& entry) { return entry.first->dump() == entry.second; });
    } catch (...) {
        document.root = std::make_unique<JsonValue>(JsonValue::object());
        document.literals.clear();
    }
    return document;
}

std::optional<std::string> JsonDocument::Text(const JsonValue* value) const {
    if (value) {
        // The key is the node's address, so a copy of a node misses here and is written from its
        // value.
        if (const auto found = literals.find(value); found != literals.end()) {
            return found->second;
        }
    }
    return JsonNode::Text(value);
}

std::string JsonDocument::Write(const JsonValue& value) const {
    std::string out;
    WriteTo(value, out);
    return out;
}

// Follows the layout of dump() so that only the numbers can differ from it. It recurses once per
// level, which MaxDepth bounds for parsed values.
void JsonDocument::WriteTo(const JsonValue& value, std::string& out) const {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [name, member] : value.items()) {
            out += first ? "" : ",";
            first = false;
            // Dumping the name as a string value adds the quotes and escapes.
            out += JsonValue(name).dump();
            out += ':';
            WriteTo(member, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        for (size_t i = 0; i < value.size(); ++i) {
            out += i == 0 ? "" : ",";
            WriteTo(value[i], out);
        }
        out += ']';
    } else if (const auto found = literals.find(&value); found != literals.end()) {
        out += found->second;
    } else {
        out += value.dump();
    }
}

}  // namespace OstrelSDK
