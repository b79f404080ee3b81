#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "DateTimeCode.h"
#include "PlayerProgress.h"
#include "PlayerProgress_local.h"
#include "core/Errors.h"
#include "engine/UnicodeText.h"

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
    bool string(std::string& value) { return Add(std::move(value)); }
    bool binary(Document::binary_t& value) { return Add(Document::binary(std::move(value))); }
    bool start_object(std::size_t) { return Open(Document::object()); }
    bool start_array(std::size_t) { return Open(Document::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    // A repeated member name would make the document mean two things (which balance, which
    // ledger entry?), so it is refused like malformed text.
    bool key(std::string& name) {
        if (!open.back().names.insert(name).second) {
            throw Fondant::Core::JsonError("Repeated member name \"" + name + "\"");
        }
        pendingKey = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw Fondant::Core::JsonError(error.what());
    }

    Document& Root() { return root; }

private:
    struct Frame {
        Document* container;
        std::unordered_set<std::string> names;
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
}  // namespace

Document EmptyWith(const ProgressDefaults& defaults) {
    Document document = Document::object();
    document["version"] = 1;
    document["walletSavedAt"] = 0;
    document["played"] = false;
    document["values"] = Document::object();
    document["values"]["num_coins"] = defaults.initialCoins;
    document["values"]["num_lives"] = defaults.maxLives;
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
                            values->contains("num_lives") && values->contains("num_coins");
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
    try {
        return document.dump();
    } catch (const Document::exception& e) {
        throw Fondant::Core::JsonError(e.what());
    }
}

}  // namespace ProgressDetail

PlayerProgress::Document PlayerProgress::Parse(std::string_view json) {
    return ProgressDetail::ParseWith(json, ProgressDetail::Store().defaults);
}

PlayerProgress::Document PlayerProgress::Empty() {
    return ProgressDetail::EmptyWith(ProgressDetail::Store().defaults);
}
