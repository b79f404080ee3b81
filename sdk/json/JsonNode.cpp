#include "sdk/json/JsonNode.h"

#include <set>
#include <vector>

namespace OstrelSDK {

namespace {

// Watches the parser's events: one set of seen names per open object.
class MemberWatch {
public:
    explicit MemberWatch(bool rejectDuplicates) : rejectDuplicates(rejectDuplicates) {}

    bool operator()(int depth, nlohmann::ordered_json::parse_event_t event, nlohmann::ordered_json& parsed) {
        using Event = nlohmann::ordered_json::parse_event_t;
        if (depth > JsonNode::MaxDepth) {
            throw JsonParseError(
                JsonParseError::Kind::TooDeep,
                "JSON nesting is deeper than " + std::to_string(JsonNode::MaxDepth) + " levels");
        }
        if (!rejectDuplicates) {
            return true;
        }
        switch (event) {
            case Event::object_start:
                seen.emplace_back();
                break;
            case Event::object_end:
                seen.pop_back();
                break;
            case Event::key: {
                const std::string& name = parsed.get_ref<const std::string&>();
                if (!seen.back().insert(name).second) {
                    throw JsonParseError(JsonParseError::Kind::DuplicateMember,
                                         "JSON object repeats the member \"" + name + "\"", name);
                }
                break;
            }
            default:
                break;
        }
        return true;
    }

private:
    bool rejectDuplicates;
    std::vector<std::set<std::string>> seen;
};

const JsonValue& EmptyArray() {
    static const JsonValue empty = JsonValue::array();
    return empty;
}

}  // namespace

JsonValue JsonNode::ParseStrict(std::string_view text, bool rejectDuplicateMembers) {
    MemberWatch watch(rejectDuplicateMembers);
    try {
        return JsonValue::parse(text.begin(), text.end(),
                                [&watch](int depth, JsonValue::parse_event_t event, JsonValue& parsed) {
                                    return watch(depth, event, parsed);
                                });
    } catch (const nlohmann::json::exception& e) {
        throw JsonParseError(JsonParseError::Kind::Syntax, e.what());
    }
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

}  // namespace OstrelSDK
