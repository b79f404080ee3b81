#include <cstdint>
#include <limits>
#include <set>
#include <string>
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

// A repeated member name would make the document mean two things (which balance, which ledger
// entry?), so it is refused like malformed text.
Document ParseObject(std::string_view json) {
    // The parser stops at a NUL byte as if the text ended there; a file holding one is damaged.
    if (json.find('\0') != std::string_view::npos) {
        throw Fondant::Core::JsonError("Progress text holds a NUL byte");
    }
    std::vector<std::set<std::string>> names;
    const Document::parser_callback_t refuseRepeats = [&names](int depth, Document::parse_event_t event,
                                                               Document& parsed) {
        const bool opens =
            event == Document::parse_event_t::object_start || event == Document::parse_event_t::array_start;
        if (opens && depth >= MaxDepth) {
            throw Fondant::Core::JsonError("Progress nests deeper than " + std::to_string(MaxDepth) +
                                           " levels");
        }
        switch (event) {
            case Document::parse_event_t::object_start:
                names.emplace_back();
                break;
            case Document::parse_event_t::object_end:
                names.pop_back();
                break;
            case Document::parse_event_t::key:
                if (!names.back().insert(parsed.get<std::string>()).second) {
                    throw Fondant::Core::JsonError("Repeated member name \"" + parsed.get<std::string>() +
                                                   "\"");
                }
                break;
            default:
                break;
        }
        return true;
    };
    Document document;
    try {
        document = Document::parse(json.begin(), json.end(), refuseRepeats);
    } catch (const Document::exception& e) {
        throw Fondant::Core::JsonError(e.what());
    }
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
