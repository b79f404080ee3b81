/*
 * Turns the sample's progress, kept as separate settings entries, into one JSON snapshot and back,
 * and credits gold from purchases on top of it. A table of entries ties each settings name to its
 * default and its place in the JSON; the save time and the processed ids are kept beside them as
 * text. BuildSnapshot reads the store, ApplySnapshot overwrites what the snapshot holds, and
 * ApplyDirectReward changes coins, save time and transaction list together or puts all three back
 * when the save fails.
 */
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Settings.h"
#include "sdk/json/JsonNode.h"
#include "sdk/samples/SampleLumoBootstrap_local.h"
#include "engine/Time.h"

namespace OstrelSDK::Samples {

namespace {

using namespace SampleValues;

enum class Kind { Integer, Boolean };

// One settings entry of the sample and where it sits in the snapshot.
struct Entry {
    const char* name;
    Kind kind;
    // Given by Read while the key is not in the store, so a fresh store still yields a full
    // snapshot, with coins 120 and level 3 for example.
    int whenAbsent;
    std::initializer_list<const char*> path;
};

const Entry CurLevel{"curLevel", Kind::Integer, BaselineCurLevel, {"progress", "curLevel"}};
const Entry MaxLevel{"maxLevel", Kind::Integer, BaselineMaxLevel, {"progress", "maxLevel"}};
const Entry TutorialStep{"tutorialStep", Kind::Integer, BaselineTutorialStep, {"progress", "tutorialStep"}};
const Entry CurrentSkin{"currentSkinIndex", Kind::Integer, 0, {"progress", "currentSkinIndex"}};
const Entry NoAds{"noAds", Kind::Boolean, 0, {"flags", "noAds"}};
const Entry SkinAUnlocked{"skinAUnlocked", Kind::Boolean, 1, {"flags", "itemUnlockStates", "skin_a"}};
const Entry SkinAState{"skinAState", Kind::Integer, BaselineSkinAState, {"flags", "skinStates", "skin_a"}};
const Entry Coins{"coins", Kind::Integer, BaselineCoins, {"wallet", "coins"}};
const Entry Booster1{"booster1", Kind::Integer, BaselineBooster1, {"wallet", "itemCounts", "booster_1"}};
// ApplySnapshot walks this list, while BuildSnapshot names each entry in its own text. A new entry
// has to be added to both, with a path that matches the written layout.
const Entry* const Entries[] = {&CurLevel,      &MaxLevel,   &TutorialStep, &CurrentSkin, &NoAds,
                                &SkinAUnlocked, &SkinAState, &Coins,        &Booster1};
// Kept out of the list because it is a 64-bit time stored as text, while the entries are read with
// GetInt and held to 32 bits.
constexpr const char* SavedAtName = "savedAt";

std::string Key(const char* name) {
    return std::string(Prefix) + name;
}

int Read(const Entry& entry) {
    return Lumo::Settings::GetInt(Key(entry.name), entry.whenAbsent);
}

std::string Flag(const Entry& entry) {
    return Read(entry) != 0 ? "true" : "false";
}

// Whole numbers as the snapshot expects them: the fraction dropped, and values beyond the range
// held at its ends (a cast would be undefined there).
template <class T>
T Truncated(double value) {
    // NaN fails both comparisons below and would reach the cast.
    if (std::isnan(value)) {
        return 0;
    }
    const double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(std::numeric_limits<T>::min())) {
        return std::numeric_limits<T>::min();
    }
    // For int64_t the largest value rounds up to 2^63 as a double, so >= also catches exactly
    // 2^63, which the type cannot hold. For int32_t, 3e9 becomes 2147483647 and -2.7 becomes -2.
    if (truncated >= static_cast<double>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(truncated);
}

// Integers are taken without going through double, which is exact for whole numbers only up to
// 2^53. The unsigned test comes first because is_number_integer is also true for unsigned values,
// and one above the int64_t range is held at its maximum.
int64_t Int64Of(const JsonValue& value) {
    if (value.is_number_unsigned()) {
        const uint64_t number = value.get<uint64_t>();
        return number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                   ? std::numeric_limits<int64_t>::max()
                   : static_cast<int64_t>(number);
    }
    if (value.is_number_integer()) {
        return value.get<int64_t>();
    }
    return Truncated<int64_t>(JsonNode::Number(&value));
}

// The whole text has to be a number: text without digits, or text such as "12x" that leaves
// characters over, counts as 0.
int64_t SavedAt() {
    const std::string text = Lumo::Settings::GetString(Key(SavedAtName));
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

int64_t NowUnixMs() {
    return Lumo::Time::UnixMilliseconds();
}

// The list is stored joined by ';', so an id holding one could never be found again.
bool Storable(const std::string& id) {
    return !id.empty() && id.find(';') == std::string::npos;
}

// Drops empty pieces and repeats but keeps the order, so "a;;b;a" gives a and b. After the last
// piece start passes size(), which ends the loop: for "a;b" it goes 0, 2, 4.
std::vector<std::string> ReadList(const char* key) {
    const std::string text = Lumo::Settings::GetString(key);
    std::vector<std::string> ids;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        std::string id = text.substr(start, end - start);
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(std::move(id));
        }
        start = end + 1;
    }
    return ids;
}

std::string Joined(const std::vector<std::string>& ids) {
    std::string text;
    for (const std::string& id : ids) {
        if (!text.empty()) {
            text += ';';
        }
        text += id;
    }
    return text;
}

const JsonValue* Find(const JsonValue& root, const Entry& entry) {
    const JsonValue* value = &root;
    for (const char* step : entry.path) {
        value = JsonNode::Member(value, step);
    }
    return value;
}

// One settings entry as it was, to put it back when a save fails.
struct SavedEntry {
    std::string key;
    bool present;
    bool isText;
    std::string text;
    int number;

    explicit SavedEntry(std::string k) : key(std::move(k)) {
        present = Lumo::Settings::HasKey(key);
        // A text entry answers GetString with itself whatever the default; anything else with it.
        isText = Lumo::Settings::GetString(key, "a") == Lumo::Settings::GetString(key, "b");
        text = Lumo::Settings::GetString(key);
        number = Lumo::Settings::GetInt(key);
    }
    void Restore() const {
        // Deleting matters because HasPersistableData goes by the presence of keys: a default
        // written here would count as data.
        if (!present) {
            Lumo::Settings::DeleteKey(key);
        } else if (isText) {
            Lumo::Settings::SetString(key, text);
        } else {
            Lumo::Settings::SetInt(key, number);
        }
    }
};

}  // namespace

std::string SampleLumoBootstrap::SampleSnapshotProvider::BuildSnapshot() {
    const auto list = [](const char* key) {
        std::string text = "[";
        for (const std::string& id : ReadList(key)) {
            text += text.size() > 1 ? ",\"" : "\"";
            text += EscapeJson(id) + "\"";
        }
        return text + "]";
    };
    const auto number = [](const Entry& entry) { return std::to_string(Read(entry)); };
    // The member names and nesting must match the entries' paths, or ApplySnapshot would not find
    // the values again.
    return "{\"schemaVersion\":1,\"progress\":{\"curLevel\":" + number(CurLevel) +
           ",\"maxLevel\":" + number(MaxLevel) + ",\"tutorialStep\":" + number(TutorialStep) +
           ",\"currentSkinIndex\":" + number(CurrentSkin) + "},\"flags\":{\"noAds\":" + Flag(NoAds) +
           ",\"itemUnlockStates\":{\"skin_a\":" + Flag(SkinAUnlocked) +
           "},\"skinStates\":{\"skin_a\":" + number(SkinAState) +
           "}},\"wallet\":{\"coins\":" + number(Coins) +
           ",\"itemCounts\":{\"booster_1\":" + number(Booster1) +
           "},\"savedAt\":" + std::to_string(SavedAt()) +
           "},\"processedTransactions\":" + list(KeyTransactions) +
           ",\"processedGrants\":" + list(KeyGrants) + "}";
}

// Members the snapshot lacks keep their stored values; those it has replace them, with no
// comparison of savedAt here.
void SampleLumoBootstrap::SampleSnapshotProvider::ApplySnapshot(const std::string& dataJson) {
    const JsonValue root = JsonNode::Parse(dataJson);
    for (const Entry* entry : Entries) {
        const JsonValue* value = Find(root, *entry);
        if (!value) {
            continue;
        }
        const int stored = entry->kind == Kind::Boolean ? (JsonNode::Boolean(value) ? 1 : 0)
                                                        : Truncated<int32_t>(JsonNode::Number(value));
        Lumo::Settings::SetInt(Key(entry->name), stored);
    }
    if (const JsonValue* savedAt = JsonNode::Member(JsonNode::Member(&root, "wallet"), SavedAtName)) {
        Lumo::Settings::SetString(Key(SavedAtName), std::to_string(Int64Of(*savedAt)));
    }
    for (const auto& [member, key] :
         {std::pair{"processedTransactions", KeyTransactions}, std::pair{"processedGrants", KeyGrants}}) {
        const JsonValue* list = JsonNode::Member(&root, member);
        // Anything but an array keeps the stored list, while an empty array clears it.
        if (!JsonNode::IsArray(list)) {
            continue;
        }
        std::vector<std::string> ids;
        for (const JsonValue& element : JsonNode::Elements(list)) {
            std::optional<std::string> id = JsonNode::Text(&element);
            if (id && Storable(*id) && std::find(ids.begin(), ids.end(), *id) == ids.end()) {
                ids.push_back(std::move(*id));
            }
        }
        Lumo::Settings::SetString(key, Joined(ids));
    }
    Lumo::Settings::Save();
}

// Answers from the store alone, not from the text passed in. One of these keys being present is
// enough, whatever its value.
bool SampleLumoBootstrap::SampleSnapshotProvider::HasPersistableData(const std::string& /*dataJson*/) {
    return Lumo::Settings::HasKey(Key(SavedAtName)) || Lumo::Settings::HasKey(Key(CurLevel.name)) ||
           Lumo::Settings::HasKey(Key(NoAds.name)) || Lumo::Settings::HasKey(KeyTransactions) ||
           Lumo::Settings::HasKey(KeyGrants);
}

bool SampleLumoBootstrap::SampleSnapshotProvider::ApplyDirectReward(const std::string& transactionKey,
                                                                    std::string_view rewardJson) {
    if (!Storable(transactionKey)) {
        return false;
    }
    std::vector<std::string> processed = ReadList(KeyTransactions);
    if (std::find(processed.begin(), processed.end(), transactionKey) != processed.end()) {
        return true;
    }
    // Taken before the first write. It must list each key written below, since a failed save
    // restores just these.
    const SavedEntry before[] = {SavedEntry(Key(Coins.name)), SavedEntry(Key(SavedAtName)),
                                 SavedEntry(KeyTransactions)};
    const JsonValue reward = JsonNode::Parse(rewardJson);
    if (const JsonValue* gold = JsonNode::Member(&reward, "gold")) {
        const int32_t amount = Truncated<int32_t>(JsonNode::Number(gold));
        if (amount > 0) {
            // Added in 64 bits so the sum cannot overflow before it is capped: 2147483600 plus 100
            // is stored as 2147483647.
            const int64_t coins = static_cast<int64_t>(Read(Coins)) + amount;
            Lumo::Settings::SetInt(Key(Coins.name), static_cast<int>(std::min<int64_t>(
                                                        coins, std::numeric_limits<int32_t>::max())));
            // The save time grows with each credit even when the clock was set back: with 1000
            // stored and a clock of 900 it becomes 1001. At the maximum it stays put, since adding
            // 1 would overflow.
            const int64_t previous = SavedAt();
            const int64_t next = previous == std::numeric_limits<int64_t>::max() ? previous : previous + 1;
            Lumo::Settings::SetString(Key(SavedAtName), std::to_string(std::max(NowUnixMs(), next)));
        }
    }
    // Also recorded when there is no gold or the amount is below 1, so the key counts as handled.
    // The id and the coins go out in the same save.
    processed.push_back(transactionKey);
    Lumo::Settings::SetString(KeyTransactions, Joined(processed));
    if (!Lumo::Settings::Save()) {
        // Not on disk means not credited: the purchase stays unfinished and comes back.
        for (const SavedEntry& entry : before) {
            entry.Restore();
        }
        return false;
    }
    return true;
}

void SampleLumoBootstrap::SampleSnapshotProvider::MarkDirty() {
    Lumo::Settings::Save();
}

}  // namespace OstrelSDK::Samples
