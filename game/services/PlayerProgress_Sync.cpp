// Copies of one account's progress kept on several devices combine without losing what either
// earned. The counted values (coins, boosters) are kept as a sum under "sync": the value the
// account began with ("base"), every credited grant by its ledger key ("grants"), and what each
// device added and took away ("devices": id -> key -> [up, down]). Each part only grows, so two
// copies combine by taking the larger of each part, in any order and as often as a kill repeats it.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>

#include "PlayerProgress.h"
#include "PlayerProgress_local.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/UniqueId.h"

namespace ProgressDetail {

namespace {
using Document = PlayerProgress::Document;

constexpr const char* CountedKeys[] = {"num_coins", "num_boosters_0", "num_boosters_1", "num_boosters_2",
                                       "num_boosters_3"};
constexpr const char* CoinsKey = "num_coins";
constexpr const char* DeviceIdKey = "device_id";
constexpr std::int64_t MaxValue = std::numeric_limits<std::int32_t>::max();
// Not a device: what a merge forgave (both devices spent the same coins apart) or cut off (more
// than a counter holds), in one tally that every device shares, so two merges that did the same
// forgive it once.
constexpr const char* LimitsTally = "limits";

std::optional<std::int64_t> WholeNumber(const Document& value) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    return std::nullopt;
}

// Tallies stay far below this however long the game is played; a bigger one is not ours.
constexpr std::int64_t MaxCount = std::int64_t{1} << 53;

bool IsCount(const Document& value) {
    const auto n = WholeNumber(value);
    return n && *n >= 0 && *n <= MaxCount;
}

// Sums of tallies: saturating, so no copy, however strange, makes the arithmetic overflow.
std::int64_t Plus(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t Limit = std::int64_t{1} << 62;
    return std::clamp(a + b, -Limit, Limit);  // each side is within 2^62, so the sum is exact
}

bool IsObjectOfCounts(const Document& object) {
    if (!object.is_object()) {
        return false;
    }
    for (const auto& member : object.items()) {
        if (!IsCount(member.value())) {
            return false;
        }
    }
    return true;
}

bool IsWellFormed(const Document& sync) {
    if (!sync.is_object()) {
        return false;
    }
    const auto base = sync.find("base");
    const auto grants = sync.find("grants");
    const auto devices = sync.find("devices");
    if (base == sync.end() || grants == sync.end() || devices == sync.end() || !IsObjectOfCounts(*base) ||
        !IsObjectOfCounts(*grants) || !devices->is_object()) {
        return false;
    }
    for (const auto& device : devices->items()) {
        if (!device.value().is_object()) {
            return false;
        }
        for (const auto& tally : device.value().items()) {
            const Document& pair = tally.value();
            if (!pair.is_array() || pair.size() != 2 || !IsCount(pair[0]) || !IsCount(pair[1])) {
                return false;
            }
        }
    }
    return true;
}

std::int64_t Count(const Document& object, const std::string& key) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return 0;
    }
    return WholeNumber(*it).value_or(0);
}

// What the tallies of every device but `except` add to `key`.
std::int64_t OtherDevices(const Document& sync, const std::string& key, const std::string& except) {
    std::int64_t sum = 0;
    for (const auto& device : sync.at("devices").items()) {
        if (device.key() == except) {
            continue;
        }
        const auto tally = device.value().find(key);
        if (tally != device.value().end()) {
            sum = Plus(sum, WholeNumber((*tally)[0]).value_or(0) - WholeNumber((*tally)[1]).value_or(0));
        }
    }
    return sum;
}

std::int64_t Without(const Document& sync, const std::string& key, const std::string& device,
                     std::int64_t grantsSum) {
    return Plus(Plus(Count(sync.at("base"), key), key == CoinsKey ? grantsSum : 0), OtherDevices(sync, key, device));
}

std::int64_t OwnNet(const Document& sync, const std::string& key, const std::string& device) {
    const Document& devices = sync.at("devices");
    const auto own = devices.find(device);
    if (own == devices.end()) {
        return 0;
    }
    const auto tally = own->find(key);
    if (tally == own->end()) {
        return 0;
    }
    return WholeNumber((*tally)[0]).value_or(0) - WholeNumber((*tally)[1]).value_or(0);
}

// Moves this device's tally of `key` to `net` by growing its up or its down, never shrinking
// either (a copy merged later still holds the older, smaller numbers). True when it changed.
bool MoveOwnTally(Document& sync, const std::string& key, const std::string& device, std::int64_t net) {
    const std::int64_t current = OwnNet(sync, key, device);
    if (current == net) {
        return false;
    }
    Document& own = sync["devices"][device];
    Document& tally = own[key];
    if (!tally.is_array()) {
        tally = Document::array({0, 0});
    }
    const int side = net > current ? 0 : 1;
    tally[side] = std::min(MaxCount, Plus(WholeNumber(tally[side]).value_or(0), net > current ? net - current : current - net));
    return true;
}

std::int64_t ValueOf(const Document& document, const char* key) {
    const auto values = document.find("values");
    if (values == document.end() || !values->is_object()) {
        return 0;
    }
    return Count(*values, key);
}

// A value edited by hand (or by a version of the game that kept "sync" without knowing it)
// stands: this device's tally takes up the difference.
void Reconcile(Document& document, const std::string& device) {
    Document& sync = document["sync"];
    const std::int64_t grants = GrantsSum(sync);
    for (const char* key : CountedKeys) {
        const std::int64_t value = ValueOf(document, key);
        MoveOwnTally(sync, key, device, value - Without(sync, key, device, grants));
    }
}

bool IsLevelRecord(const std::string& key) {
    return key.rfind("level_stars_", 0) == 0 || key.rfind("level_score_", 0) == 0;
}

void LogCappedOnce() {
    static bool logged = false;
    if (!logged) {
        logged = true;
        Lumo::Log::Warning("Combined progress holds more than 2147483647 of a counter; kept at the limit");
    }
}

}  // namespace

bool IsCountedKey(std::string_view key) {
    for (const char* counted : CountedKeys) {
        if (key == counted) {
            return true;
        }
    }
    return false;
}

std::int64_t GrantsSum(const Document& sync) {
    std::int64_t sum = 0;
    const auto grants = sync.find("grants");
    if (grants == sync.end()) {
        return 0;
    }
    for (const auto& member : grants->items()) {
        sum = Plus(sum, WholeNumber(member.value()).value_or(0));
    }
    return sum;
}

bool EnsureSync(Document& document) {
    const auto found = document.find("sync");
    if (found != document.end() && IsWellFormed(*found)) {
        return false;
    }
    if (found != document.end()) {
        Lumo::Log::Warning("Progress tallies unreadable; counting from the values as they stand");
    }
    Document base = Document::object();
    const auto values = document.find("values");
    for (const char* key : CountedKeys) {
        if (values != document.end() && values->is_object() && values->contains(key)) {
            base[key] = ValueOf(document, key);
        }
    }
    Document sync = Document::object();
    sync["base"] = std::move(base);
    sync["grants"] = Document::object();
    sync["devices"] = Document::object();
    document["sync"] = std::move(sync);
    return true;
}

void RecordCounted(Document& document, std::string_view key, std::int64_t value, const std::string& device,
                   std::int64_t grantsSum) {
    Document& sync = document["sync"];
    const std::string name(key);
    MoveOwnTally(sync, name, device, value - Without(sync, name, device, grantsSum));
}

}  // namespace ProgressDetail

std::string PlayerProgress::DeviceId() {
    std::string id = Lumo::Settings::GetString(ProgressDetail::DeviceIdKey);
    const bool usable = id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
    if (usable) {
        return id;
    }
    id = Lumo::UniqueId::Hex32();
    Lumo::Settings::SetString(ProgressDetail::DeviceIdKey, id);
    // Losing it costs nothing but a fresh tally; the old one stays in the document.
    if (!Lumo::Settings::Save()) {
        Lumo::Log::Warning("This device's progress id could not be saved; a new one is made next time");
    }
    return id;
}

PlayerProgress::Document PlayerProgress::Merge(const Document& local, const Document& remote,
                                               const std::string& deviceId, bool* tookRemote) {
    using ProgressDetail::EnsureSync;
    Document result = local;
    EnsureSync(result);
    ProgressDetail::Reconcile(result, deviceId);
    Document other = remote;
    EnsureSync(other);
    ProgressDetail::Reconcile(other, deviceId);
    bool took = false;

    // The ledger and the grants: every key either copy holds, each once.
    const auto unite = [&took](Document& into, const Document& from) {
        if (!into.is_object()) {
            into = Document::object();
        }
        if (!from.is_object()) {
            return;
        }
        auto& members = into.get_ref<Document::object_t&>();
        // No reallocation while the views below point into the members.
        members.reserve(members.size() + from.size());
        std::unordered_set<std::string_view> known;
        known.reserve(members.size());
        for (const auto& member : members) {
            known.insert(member.first);
        }
        for (const auto& member : from.get_ref<const Document::object_t&>()) {
            if (!known.count(member.first)) {
                members.emplace_back(member.first, member.second);
                took = true;
            }
        }
    };
    unite(result["processed"], other["processed"]);
    Document& sync = result["sync"];
    const Document& otherSync = other["sync"];
    unite(sync["grants"], otherSync.at("grants"));
    Document& base = sync["base"];
    for (const auto& theirs : otherSync.at("base").items()) {
        if (!base.contains(theirs.key()) ||
            ProgressDetail::Count(base, theirs.key()) < ProgressDetail::WholeNumber(theirs.value()).value_or(0)) {
            base[theirs.key()] = theirs.value();
            took = true;
        }
    }
    for (const auto& device : otherSync.at("devices").items()) {
        Document& mine = sync["devices"][device.key()];
        if (!mine.is_object()) {
            mine = Document::object();
        }
        for (const auto& tally : device.value().items()) {
            Document& pair = mine[tally.key()];
            if (!pair.is_array()) {
                pair = Document::array({0, 0});
            }
            for (int side = 0; side < 2; ++side) {
                const std::int64_t theirs = ProgressDetail::WholeNumber(tally.value()[side]).value_or(0);
                if (ProgressDetail::WholeNumber(pair[side]).value_or(0) < theirs) {
                    pair[side] = theirs;
                    took = true;
                }
            }
        }
    }

    // The values: levels and records at their best, lives from the copy with more of them,
    // anything only the other copy has added; the counted ones from the tallies.
    Document& values = result["values"];
    const Document& otherValues = other["values"];
    if (otherValues.is_object()) {
        for (const auto& member : otherValues.items()) {
            const std::string& key = member.key();
            if (ProgressDetail::IsCountedKey(key) || key == "num_lives" || key == "next_life_time") {
                continue;
            }
            const auto mine = values.find(key);
            if (mine == values.end()) {
                values[key] = member.value();
                took = true;
            } else if ((key == "next_level" || ProgressDetail::IsLevelRecord(key)) &&
                       ProgressDetail::Count(values, key) < ProgressDetail::Count(otherValues, key)) {
                *mine = member.value();
                took = true;
            }
        }
        if (ProgressDetail::Count(values, "num_lives") < ProgressDetail::Count(otherValues, "num_lives")) {
            values["num_lives"] = otherValues["num_lives"];
            const auto deadline = otherValues.find("next_life_time");
            if (deadline != otherValues.end()) {
                values["next_life_time"] = *deadline;
            } else {
                values.erase("next_life_time");
            }
            took = true;
        }
    }
    const std::int64_t grants = ProgressDetail::GrantsSum(sync);
    for (const char* key : ProgressDetail::CountedKeys) {
        std::int64_t value = ProgressDetail::Plus(ProgressDetail::Without(sync, key, deviceId, grants),
                                                  ProgressDetail::OwnNet(sync, key, deviceId));
        // Both devices spent the same coins while apart: the account holds none, not a debt.
        const char* limits = ProgressDetail::LimitsTally;
        if (value < 0) {
            ProgressDetail::MoveOwnTally(sync, key, limits, ProgressDetail::OwnNet(sync, key, limits) - value);
            value = 0;
        } else if (value > ProgressDetail::MaxValue) {
            ProgressDetail::LogCappedOnce();
            ProgressDetail::MoveOwnTally(sync, key, limits,
                                         ProgressDetail::OwnNet(sync, key, limits) - (value - ProgressDetail::MaxValue));
            value = ProgressDetail::MaxValue;
        }
        const auto mine = values.find(key);
        if (mine == values.end() ? value != 0 || otherValues.contains(key) : ProgressDetail::Count(values, key) != value) {
            values[key] = value;
            took = true;
        }
    }

    const auto flag = [](const Document& document, const char* key) {
        const auto it = document.find(key);
        return it != document.end() && it->is_boolean() && it->get<bool>();
    };
    if (!flag(result, "played") && flag(other, "played")) {
        result["played"] = true;
        took = true;
    }
    const auto wallet = [](const Document& document) {
        const auto it = document.find("walletSavedAt");
        return it == document.end() ? 0 : ProgressDetail::WholeNumber(*it).value_or(0);
    };
    if (wallet(result) < wallet(other)) {
        result["walletSavedAt"] = other["walletSavedAt"];
        took = true;
    }
    for (const auto& member : other.items()) {
        if (!result.contains(member.key())) {
            result[member.key()] = member.value();
            took = true;
        }
    }
    if (tookRemote) {
        *tookRemote = took;
    }
    return result;
}
