#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "DateTimeCode.h"
#include "PlayerProgress.h"
#include "PlayerProgress_local.h"
#include "core/Errors.h"
#include "engine/UnicodeText.h"
#include "sdk/json/MemberNames.h"

namespace ProgressDetail {

namespace {
using Document = PlayerProgress::Document;

constexpr std::int64_t LatestWalletTime = std::numeric_limits<std::int64_t>::max() - 1;

[[noreturn]] void Invalid(const char* message) {
    throw Fondant::Core::DataError(message);
}

bool IsWholeNumber(const Document& value) {
    return value.is_number_integer();
}

bool IsInt32NotNegative(const Document& value) {
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>() <=
               static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    }
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        return n >= 0 && n <= std::numeric_limits<std::int32_t>::max();
    }
    return false;
}

bool IsWalletTime(const Document& value) {
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(LatestWalletTime);
    }
    return value.is_number_integer() && value.get<std::int64_t>() >= 0;
}

// Writing and comparing a document recurse once per level, so a document nested deeper than any
// real one (kept unknown members may nest) is refused here rather than overflowing the stack at
// the next commit, and again at every start while the file stays. The SDK, which stores the same
// text as the cloud snapshot, reads at most as many levels.
constexpr int MaxDepth = 512;

// Builds the document from the parser's events. Each member is appended where it stands: a long
// ledger (one entry per purchase, for years) costs one hash look-up per entry, not a scan of the
// entries before it.
class DocumentBuilder {
public:
    using Exception = nlohmann::detail::exception;

    bool null() { return Add(nullptr); }
    bool boolean(bool value) { return Add(value); }
    bool number_integer(Document::number_integer_t value) { return Add(value); }
    bool number_unsigned(Document::number_unsigned_t value) { return Add(value); }
    bool number_float(Document::number_float_t value, const std::string&) { return Add(value); }
    // Copied, not moved: the parser keeps reusing its buffer instead of growing a new one for
    // every string of a long ledger.
    bool string(std::string& value) { return Add(Document(value)); }
    bool binary(Document::binary_t& value) { return Add(Document::binary(std::move(value))); }
    bool start_object(std::size_t) { return Open(Document::object()); }
    bool start_array(std::size_t) { return Open(Document::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    // A repeated member name would make the document mean two things (which balance, which
    // ledger entry?), so it is refused like malformed text.
    bool key(std::string& name) {
        Frame& frame = open.back();
        const auto& members = frame.container->get_ref<const Document::object_t&>();
        if (frame.names.Find(name, [&members](std::size_t i) -> const std::string& {
                return (members.begin() + static_cast<std::ptrdiff_t>(i))->first;
            }) != OstrelSDK::MemberNames::None) {
            throw Fondant::Core::JsonError("Repeated member name \"" + name + "\"");
        }
        pendingKey = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw Fondant::Core::JsonError(error.what());
    }

    Document& Root() { return root; }

private:
    struct Frame {
        Document* container;
        OstrelSDK::MemberNames names;  // of an object; unused for an array
    };

    Document* Place(Document value) {
        if (open.empty()) {
            root = std::move(value);
            return &root;
        }
        Document& container = *open.back().container;
        if (container.is_array()) {
            auto& elements = container.get_ref<Document::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        auto& members = container.get_ref<Document::object_t&>();
        members.emplace_back(std::move(pendingKey), std::move(value));
        open.back().names.Add(members.back().first, members.size() - 1);
        return &members.back().second;
    }
    bool Add(Document value) {
        Place(std::move(value));
        return true;
    }
    bool Open(Document container) {
        if (open.size() >= static_cast<std::size_t>(MaxDepth)) {
            throw Fondant::Core::JsonError("Progress nests deeper than " + std::to_string(MaxDepth) +
                                           " levels");
        }
        Document* placed = Place(std::move(container));
        open.push_back(Frame{placed, {}});
        return true;
    }
    bool Close() {
        open.pop_back();
        return true;
    }

    Document root;
    std::vector<Frame> open;
    std::string pendingKey;
};

Document ParseObject(std::string_view json) {
    // The parser stops at a NUL byte as if the text ended there; a file holding one is damaged.
    if (json.find('\0') != std::string_view::npos) {
        throw Fondant::Core::JsonError("Progress text holds a NUL byte");
    }
    DocumentBuilder builder;
    try {
        Document::sax_parse(json.begin(), json.end(), &builder);
    } catch (const Document::exception& e) {
        throw Fondant::Core::JsonError(e.what());
    }
    Document document = std::move(builder.Root());
    if (!document.is_object()) {
        throw Fondant::Core::JsonError("Progress is not a JSON object");
    }
    return document;
}
template <class Number>
void AppendNumber(std::string& out, Number number) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, written.ptr);
}

// Text with nothing to escape or check is written as it is; anything else (quotes, control
// characters, any byte beyond ASCII) goes through the library, which escapes it and refuses
// text that is not UTF-8.
void AppendText(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            out += Document(std::string(text)).dump();
            return;
        }
    }
    out += '"';
    out.append(text);
    out += '"';
}

// Compact text of a value, byte for byte what the library's dump() writes, with the common cases
// (integers, booleans, text that needs no escaping) written directly: a commit writes the whole
// document each time, and the library's general writer is most of that cost.
void AppendCompact(std::string& out, const Document& value) {
    switch (value.type()) {
        case Document::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) {
                    out += ',';
                }
                first = false;
                AppendText(out, it.key());
                out += ':';
                AppendCompact(out, *it);
            }
            out += '}';
            return;
        }
        case Document::value_t::array: {
            out += '[';
            bool first = true;
            for (const Document& element : value) {
                if (!first) {
                    out += ',';
                }
                first = false;
                AppendCompact(out, element);
            }
            out += ']';
            return;
        }
        case Document::value_t::string:
            AppendText(out, value.get_ref<const std::string&>());
            return;
        case Document::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            return;
        case Document::value_t::null:
            out += "null";
            return;
        case Document::value_t::number_integer:
            AppendNumber(out, value.get<std::int64_t>());
            return;
        case Document::value_t::number_unsigned:
            AppendNumber(out, value.get<std::uint64_t>());
            return;
        default:
            out += value.dump();  // floats, binary: the library's own form
            return;
    }
}

}  // namespace

Document EmptyWith(const ProgressDefaults& defaults) {
    Document document = Document::object();
    document["version"] = 1;
    document["walletSavedAt"] = 0;
    document["played"] = false;
    document["values"] = Document::object();
    document["values"][PlayerProgress::CoinsKey] = defaults.initialCoins;
    document["values"][PlayerProgress::LivesKey] = defaults.maxLives;
    document["processed"] = Document::object();
    return document;
}

void CheckDeadline(const Document& value) {
    const auto code =
        value.is_string() ? DateTimeCode::ParseDecimal(value.get_ref<const std::string&>()) : std::nullopt;
    if (!code) {
        Invalid("Invalid refill deadline");
    }
    DateTimeCode::Validate(*code);
}

Document ParseWith(std::string_view json, const ProgressDefaults& defaults) {
    Document document = ParseObject(json);
    if (document.empty()) {
        return EmptyWith(defaults);
    }

    const auto member = [&document](const char* name) -> const Document* {
        const auto it = document.find(name);
        return it == document.end() ? nullptr : &*it;
    };
    const Document* version = member("version");
    const Document* walletSavedAt = member("walletSavedAt");
    const Document* played = member("played");
    const Document* values = member("values");
    const Document* processed = member("processed");
    const bool structured = version && IsWholeNumber(*version) && *version == 1 && walletSavedAt &&
                            IsWalletTime(*walletSavedAt) && played && played->is_boolean() && values &&
                            values->is_object() && processed && processed->is_object() &&
                            values->contains(PlayerProgress::LivesKey) && values->contains(PlayerProgress::CoinsKey);
    if (!structured) {
        Invalid("Invalid progress structure");
    }

    for (auto it = values->begin(); it != values->end(); ++it) {
        if (it.key() == "next_life_time") {
            CheckDeadline(*it);
        } else if (!IsInt32NotNegative(*it)) {
            Invalid("Invalid progress value");
        }
    }
    for (auto it = processed->begin(); it != processed->end(); ++it) {
        if (Lumo::UnicodeText::IsBlank(it.key()) || !it->is_string()) {
            Invalid("Invalid transaction history");
        }
    }
    return document;
}

std::string Dump(const Document& document) {
    std::string text;
    try {
        AppendCompact(text, document);
    } catch (const Document::exception& e) {
        throw Fondant::Core::JsonError(e.what());
    }
    return text;
}

}  // namespace ProgressDetail

PlayerProgress::Document PlayerProgress::Parse(std::string_view json) {
    return ProgressDetail::ParseWith(json, ProgressDetail::Store().defaults);
}

PlayerProgress::Document PlayerProgress::Empty() {
    return ProgressDetail::EmptyWith(ProgressDetail::Store().defaults);
}
