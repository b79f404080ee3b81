/*
 * Holds one account's progress as a JSON document in a single shared store, reads and changes its
 * values in place, and saves it as a file named from a hash of the owner. Bind loads or creates
 * the document and Detach drops it; in between, the accessors work on it, and without an owner
 * they go to the settings store. SetInt and SetString change memory and mark it dirty, while the
 * commits write the file before the change counts as done. Beside the document the store keeps
 * serialised pieces, a ledger index, grant totals and the last text parsed, so that a save or a
 * repeated read need not walk everything again. Code that changes the document in place must
 * update or drop the matching piece, or the next save writes old text.
 */
#include "PlayerProgress.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <vector>

#include "PlayerProgress_local.h"
#include "core/Errors.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/Time.h"

namespace ProgressDetail {
// The store is built on the first call, so it does not depend on the order in which static objects
// are initialised.
StoreState& Store() {
    static StoreState store;
    return store;
}
}  // namespace ProgressDetail

namespace {
using ProgressDetail::Store;
using Document = PlayerProgress::Document;

// Set in the settings store once the old counters have been dealt with, so they go to one account
// at most.
constexpr const char* LegacyClaimKey = "legacy_progress_claimed";
constexpr const char* DeadlineKey = "next_life_time";

// An owner implies a document: Bind sets the document before the owner and Detach clears both.
// Code that has passed this check may therefore dereference the state.
bool IsBound() {
    return Store().owner.has_value();
}

// A missing or non-boolean "played" counts as not played.
bool HasPlayed(const Document& document) {
    const auto played = document.find("played");
    return played != document.end() && played->is_boolean() && played->get<bool>();
}

// For a change of a value: the kept text of the values is dropped.
Document& Values() {
    // The text is dropped before the caller gets the reference, so write through it at once: a
    // dump in between would keep the old text again.
    Store().ForgetValues();
    return (*Store().state)["values"];
}

// Reading never adds a member, even to a document committed without "values".
const Document* FindValues() {
    const Document& state = *Store().state;
    const auto it = state.find("values");
    return it != state.end() && it->is_object() ? &*it : nullptr;
}

// The two names per level follow the level resources, so a level listed as "12" adds
// "level_stars_12" and "level_score_12".
std::vector<std::string> LegacyKeys() {
    std::vector<std::string> keys = {PlayerProgress::CoinsKey, PlayerProgress::LivesKey, "next_level", "avatar_selected",
                                     "num_boosters_0", "num_boosters_1", "num_boosters_2", "num_boosters_3"};
    for (const std::string& level : Lumo::Resources::List("Levels")) {
        keys.push_back("level_stars_" + level);
        keys.push_back("level_score_" + level);
    }
    return keys;
}

// Copies the counters the game kept in the settings store before accounts existed. A value the
// document could not be read back with is left out, so the migrated file never needs a restore;
// so are more lives than the game ever gives (an edited settings file), which would otherwise
// show on the home screen as they are.
void CopyLegacyValues(Document& document, const ProgressDefaults& defaults) {
    Document& values = document["values"];
    for (const std::string& key : LegacyKeys()) {
        if (!Lumo::Settings::HasKey(key)) {
            continue;
        }
        // The fallback of -1 fails the test below, so such a value is skipped and the default
        // stays.
        const int value = Lumo::Settings::GetInt(key, -1);
        // With maxLives at 5, a stored 5 is copied and a stored 6 is left out.
        const bool tooManyLives = key == PlayerProgress::LivesKey && value > defaults.maxLives;
        if (value >= 0 && !tooManyLives) {
            values[key] = value;
        }
    }
    if (Lumo::Settings::HasKey(DeadlineKey)) {
        const Document deadline = Lumo::Settings::GetString(DeadlineKey);
        try {
            ProgressDetail::CheckDeadline(deadline);
            values[DeadlineKey] = deadline;
        } catch (const Fondant::Core::DataError&) {
        } catch (const Fondant::Core::ArgumentError&) {
        }
    }
    // Counters that merely equal the defaults do not count as having played. The comparison runs
    // before "played" is looked up on the left, so `values` is still valid even if that lookup had
    // to add the member.
    document["played"] = values != ProgressDetail::EmptyWith(defaults)["values"];
}
}  // namespace

// Hashing gives every owner a name of fixed length made of hex digits, so characters such as a
// slash in the owner cannot alter the path. Nothing is created on disk here.
std::filesystem::path PlayerProgress::AccountDirectory(std::string_view owner) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(owner.data(), owner.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw Fondant::Core::InvalidOperationError("SHA-256 is not available");
    }
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string name;
    name.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3F becomes "3F", and the 32 bytes of a SHA-256 digest become
        // 64 characters.
        name.push_back(Hex[digest[i] >> 4]);
        name.push_back(Hex[digest[i] & 0x0F]);
    }
    return Lumo::Paths::PersistentDataPath() / "accounts" / name;
}

void PlayerProgress::Bind(const std::string& owner) {
    if (owner.empty()) {
        throw Fondant::Core::DataError("Missing save owner");
    }
    auto& store = Store();
    // Loading again would throw away changes that are in memory but not yet written.
    if (store.owner == owner) {
        return;
    }
    // Everything is worked out on the side and taken over only at the end: a failure leaves the
    // previous account bound to its own directory, so a later flush cannot write one account's
    // document into another's.
    const ProgressDefaults defaults = ProgressDefaults::Load();
    const std::filesystem::path directory = AccountDirectory(owner);
    ProgressDetail::EnsureDirectory(directory);
    const std::filesystem::path file = directory / ProgressFileName;

    Document document = ProgressDetail::EmptyWith(defaults);
    bool needsRestore = false;
    std::string text;
    // A read error leaves Bind from here. The handlers below deal with content that was read but
    // cannot be used.
    const bool exists = ProgressDetail::ReadText(file, text);
    if (exists) {
        try {
            document = ProgressDetail::ParseWith(text, defaults);
        } catch (const Fondant::Core::JsonError&) {
            needsRestore = true;
        } catch (const Fondant::Core::DataError&) {
            needsRestore = true;
        } catch (const Fondant::Core::ArgumentError&) {
            needsRestore = true;
        }
        // The unusable file stays on disk until the next successful commit replaces it; memory
        // starts from the defaults meanwhile.
        if (needsRestore) {
            document = ProgressDetail::EmptyWith(defaults);
            Lumo::Log::Warning("Account progress requires recovery");
        }
    }

    // The file is written before the claim is set, so a failed write throws with the counters
    // still unclaimed and the next Bind tries again. An account that already has a file, even an
    // unusable one, sets the claim without copying anything: its file is not overwritten and no
    // later account receives the counters.
    if (!Lumo::Settings::HasKey(LegacyClaimKey)) {
        if (!exists) {
            CopyLegacyValues(document, defaults);
            ProgressDetail::WriteText(file, ProgressDetail::Dump(document));
        }
        Lumo::Settings::SetInt(LegacyClaimKey, 1);
        Lumo::Settings::Save();
    }

    store.ForgetLedger();
    store.lastRead.reset();
    // "played" is taken here because the document moves into the state below. The memo holds no
    // document, so it can answer ParsePlayed but not Read, and it is not marked canonical because
    // the file's text may differ from what Dump would write.
    if (exists && !needsRestore) {
        // The file as read: the host's first look at the device's copy is usually this very text.
        store.lastRead = ProgressDetail::StoreState::LastRead{std::move(text), HasPlayed(document), {}, false};
    }
    store.defaults = defaults;
    store.directoryPath = directory;
    store.needsRestore = needsRestore;
    store.state = std::move(document);
    store.owner = owner;
    store.dirty = false;
}

// Unsaved changes are lost. The directory path and the defaults keep their last values, but
// without an owner WriteProgress refuses to write there.
void PlayerProgress::Detach() {
    auto& store = Store();
    store.owner.reset();
    store.state.reset();
    store.ForgetLedger();
    store.lastRead.reset();
    store.dirty = false;
    store.needsRestore = false;
}

namespace ProgressDetail {
namespace {
// "values" as Dump writes it, from the kept text around the coins where there is one.
void AppendValues(StoreState& store, const Document& values, std::string& text) {
    const auto coins = values.find(PlayerProgress::CoinsKey);
    // Without a whole number of coins there is no place to split the text, so everything is dumped
    // and nothing is kept.
    if (coins == values.end() || !coins->is_number_integer()) {
        text += Dump(values);
        return;
    }
    // For {"num_lives":5,"num_coins":120,"next_level":3} the head is {"num_lives":5,"num_coins":
    // and the tail is ,"next_level":3}. A credit changes just the number between them, so both
    // parts stay valid across credits; a change made through Values() drops them.
    if (!store.valuesHead) {
        std::string head = "{";
        std::string tail;
        bool passed = false;
        for (auto it = values.begin(); it != values.end(); ++it) {
            // The part is chosen before `passed` changes, so the coins' own name and colon still
            // go into the head.
            std::string& part = passed ? tail : head;
            if (it != values.begin()) {
                part += ',';
            }
            part += Dump(Document(it.key()));
            part += ':';
            if (it == coins) {
                passed = true;
            } else {
                part += Dump(*it);
            }
        }
        tail += '}';
        store.valuesHead = std::move(head);
        store.valuesTail = std::move(tail);
    }
    text += *store.valuesHead;
    text += Dump(*coins);
    text += store.valuesTail;
}
}  // namespace

// Needs a bound document. The result is the store's own buffer, overwritten by the next call, so
// copy it if it must last.
const std::string& DumpState() {
    auto& store = Store();
    const Document& document = *store.state;
    std::string& text = store.text;
    if (!document.is_object()) {
        text = Dump(document);
        return text;
    }
    text = "{";
    for (auto it = document.begin(); it != document.end(); ++it) {
        // A length above 1 means a member already follows the opening brace, so a comma is due.
        if (text.size() > 1) {
            text += ',';
        }
        text += Dump(Document(it.key()));
        text += ':';
        if (it.key() == "processed") {
            // The ledger grows with every credit, so its text is kept. Whoever changes "processed"
            // in place must change this text with it, as CommitCredit does.
            if (!store.ledgerText) {
                store.ledgerText = Dump(*it);
            }
            text += *store.ledgerText;
        } else if (it.key() == "values" && it->is_object()) {
            AppendValues(store, *it, text);
        } else if (it.key() == "sync" && it->is_object()) {
            // One entry per grant, like the ledger: kept as text too.
            text += '{';
            bool first = true;
            for (auto part = it->begin(); part != it->end(); ++part) {
                if (!first) {
                    text += ',';
                }
                first = false;
                text += Dump(Document(part.key()));
                text += ':';
                if (part.key() == "grants") {
                    if (!store.grantsText) {
                        store.grantsText = Dump(*part);
                    }
                    text += *store.grantsText;
                } else {
                    text += Dump(*part);
                }
            }
            text += '}';
        } else {
            text += Dump(*it);
        }
    }
    text += '}';
    return text;
}
}  // namespace ProgressDetail

namespace {
// Writes first: when that throws, the state in memory stays what it was. `text`, when given, is
// Dump(next) already.
void WriteProgress(const Document& next, const std::string* text = nullptr) {
    if (!IsBound()) {
        throw Fondant::Core::InvalidOperationError("No account is bound");
    }
    // The state is recognised by its address, not by its content. An equal copy is dumped in full
    // and makes the store forget what it kept for the ledger.
    const bool same = &next == &*Store().state;
    const std::filesystem::path path = Store().directoryPath / PlayerProgress::ProgressFileName;
    if (text) {
        ProgressDetail::WriteText(path, *text);
    } else if (same) {
        ProgressDetail::WriteText(path, ProgressDetail::DumpState());
    } else {
        ProgressDetail::WriteText(path, ProgressDetail::Dump(next));
    }
    if (!same) {
        // Done after the write, because until then the old document is still the state and its
        // kept data still fits.
        Store().ForgetLedger();
    }
    Store().needsRestore = false;
    Store().dirty = false;
}

// Null when the ledger is missing or not an object. Take the pointer again after adding or
// removing a member of the state: ordered_json stores members in a vector, and such a change can
// move them.
Document::object_t* Ledger() {
    Document& state = *Store().state;
    const auto it = state.find("processed");
    return it != state.end() && it->is_object() ? &it->get_ref<Document::object_t&>() : nullptr;
}
}  // namespace

namespace ProgressDetail {

namespace {
// The memo when it holds `text`; the memo keeps its own copy, so a later call with the same text
// finds it whatever the caller does with theirs.
StoreState::LastRead* Remembered(const std::string& text) {
    auto& last = Store().lastRead;
    return last && last->text.size() == text.size() && last->text == text ? &*last : nullptr;
}

// A memo without a document, as Bind and CommitParsed leave it, knows "played" but has to be
// parsed again. A parse that throws leaves the old memo in place, since it is replaced only
// afterwards.
StoreState::LastRead& Read(const std::string& text) {
    if (StoreState::LastRead* known = Remembered(text); known && known->document) {
        return *known;
    }
    Document document = PlayerProgress::Parse(text);
    const bool played = HasPlayed(document);
    Store().lastRead = StoreState::LastRead{text, played, std::move(document), false};
    return *Store().lastRead;
}
}  // namespace

// A remembered text is answered without parsing, even when its document is gone.
bool ParsePlayed(const std::string& text) {
    if (const StoreState::LastRead* known = Remembered(text)) {
        return known->played;
    }
    return Read(text).played;
}

// The memo ends up under the returned text instead of the one passed in, so handing the result to
// TakeParsed finds the parsed document ready.
std::string ParseAndDump(const std::string& text) {
    StoreState::LastRead& read = Read(text);
    if (!read.canonical) {
        // What the writer makes of a document reads back as that document, so the memo now
        // answers for the written text, the one that is applied next.
        read.text = Dump(*read.document);
        read.canonical = true;
    }
    return read.text;
}

// The document is moved out, so the memo is cleared at once; otherwise a later Read would return
// an emptied document. `canonical` says whether `text` is already what Dump gives, and is meant to
// be passed on to CommitParsed.
Document TakeParsed(const std::string& text, bool& canonical) {
    StoreState::LastRead& read = Read(text);
    canonical = read.canonical;
    Document document = std::move(*read.document);
    Store().lastRead.reset();
    return document;
}

// A canonical text goes to disk as it is, without another dump. The write comes before the move,
// so a failure leaves the old state, and "played" is read while the document still has its
// content.
void CommitParsed(Document&& document, const std::string& text, bool canonical) {
    WriteProgress(document, canonical ? &text : nullptr);
    const bool played = HasPlayed(document);
    Store().state = std::move(document);
    if (canonical) {
        // The device's text now: the upload that follows checks just this.
        Store().lastRead = StoreState::LastRead{text, played, {}, true};
    }
}

}  // namespace ProgressDetail

void PlayerProgress::Commit(const Document& next) {
    WriteProgress(next);
    auto& state = Store().state;
    // After a commit of the state itself there is nothing to copy.
    if (&next != &*state) {
        state = next;
    }
}

void PlayerProgress::Commit(Document&& next) {
    WriteProgress(next);
    auto& state = Store().state;
    // Without this test, committing the state itself would move the document onto itself.
    if (&next != &*state) {
        state = std::move(next);
    }
}

// The pointer leads into the ledger, so use it before the ledger changes.
const std::string* PlayerProgress::FindCredit(const std::string& key) {
    if (!IsBound()) {
        return nullptr;
    }
    auto& store = Store();
    Document::object_t* ledger = Ledger();
    if (!ledger) {
        return nullptr;
    }
    // Built on the first lookup and extended by CommitCredit. The stored positions hold because
    // entries are added at the end and a failed credit removes just the last one.
    if (!store.ledgerIndexed) {
        store.ledgerIndex.clear();
        store.ledgerIndex.reserve(ledger->size());
        std::size_t position = 0;
        for (const auto& member : *ledger) {
            store.ledgerIndex.emplace(member.first, position++);
        }
        store.ledgerIndexed = true;
    }
    const auto found = store.ledgerIndex.find(key);
    if (found == store.ledgerIndex.end()) {
        return nullptr;
    }
    const Document& entry = (ledger->begin() + static_cast<std::ptrdiff_t>(found->second))->second;
    static const std::string notText;
    // An entry that is not text still gives a non-null pointer, so its key counts as credited and
    // cannot be credited twice.
    return entry.is_string() ? &entry.get_ref<const std::string&>() : &notText;
}

// Works in four steps: prepare the members and the kept texts, remember the old values, change
// document, texts and index together, then write. If the write fails, each change is undone from
// the remembered values, which spares a copy of the whole document per credit.
void PlayerProgress::CommitCredit(const std::string& key, const std::string& correlation,
                                  std::int32_t balance) {
    if (!IsBound()) {
        throw Fondant::Core::InvalidOperationError("No account is bound");
    }
    auto& store = Store();
    Document& state = *store.state;
    // Every member touched below exists in a parsed document; making sure first keeps the
    // references taken next from moving.
    state["walletSavedAt"];
    state["played"];
    state["values"];
    // The grant's coins also go under "sync" by its key, so a copy merged elsewhere counts them
    // once; its tallies start from the balance before the grant.
    const bool addedSync = !store.syncChecked && ProgressDetail::EnsureSync(state);
    if (addedSync) {
        store.ForgetGrants();
    }
    // Before the main changes, the one thing to take back is a "sync" section added just above.
    const auto refuse = [&](auto error) {
        if (addedSync) {
            state.erase("sync");
        }
        throw error;
    };
    // Fetched after EnsureSync, which may add a member to the state and so move the ledger.
    Document::object_t* ledger = Ledger();
    // This lookup also makes sure the index exists, which the insertion further down relies on.
    if (!ledger || FindCredit(key)) {
        refuse(Fondant::Core::InvalidOperationError("The ledger already holds this credit"));
    }
    // Text that cannot be written (not UTF-8) fails here, before anything changes.
    std::string entry;
    try {
        // Gives the finished member text, for example "g7":"c9", ready to be appended to the kept
        // ledger text.
        entry = ProgressDetail::Dump(Document(key)) + ':' + ProgressDetail::Dump(Document(correlation));
    } catch (const Fondant::Core::JsonError& error) {
        refuse(error);
    }
    if (!store.ledgerText) {
        store.ledgerText = ProgressDetail::Dump(Document(*ledger));
    }
    Document& values = state["values"];
    // These are copies, not references, because the members themselves are overwritten below.
    const Document oldBalance = values[PlayerProgress::CoinsKey];
    const Document oldWallet = state["walletSavedAt"];
    const Document oldPlayed = state["played"];
    const bool oldDirty = store.dirty;
    const std::size_t oldLedgerSize = store.ledgerText->size();

    Document& grants = state["sync"]["grants"];
    if (!store.grantsSum) {
        store.grantsSum = ProgressDetail::GrantsSum(state["sync"]);
    }
    if (!store.grantsText) {
        store.grantsText = ProgressDetail::Dump(grants);
    }
    const std::int64_t oldGrantsSum = *store.grantsSum;
    const std::size_t oldGrantsSize = store.grantsText->size();
    // Must be read before the coins change: with 120 coins now and a new balance of 150, the grant
    // is recorded as 30.
    const std::int64_t amount = balance - PlayerProgress::GetInt(PlayerProgress::CoinsKey);
    // Never a repeated name: a copy whose ledger lost the key keeps the coins it already has.
    // The keys are looked up in a set: the grants only grow, a scan would grow with them.
    if (!store.grantKeysKnown) {
        store.grantKeys.clear();
        for (const auto& grant : grants.get_ref<const Document::object_t&>()) {
            store.grantKeys.insert(grant.first);
        }
        store.grantKeysKnown = true;
    }
    const bool grantKnown = store.grantKeys.contains(key);
    if (!grantKnown) {
        store.grantKeys.insert(key);
        grants.get_ref<Document::object_t&>().emplace_back(key, amount);
        *store.grantsSum += amount;
        std::string& coins = *store.grantsText;
        // The closing brace is taken off and put back after the new entry: {"g1":50} becomes
        // {"g1":50,"g2":30}. An empty {} shrinks to a single brace, so it gets no comma.
        coins.pop_back();
        if (coins.size() > 1) {
            coins += ',';
        }
        coins += ProgressDetail::Dump(Document(key));
        coins += ':';
        coins += std::to_string(amount);
        coins += '}';
    }

    state["walletSavedAt"] = NextWalletTime();
    values[PlayerProgress::CoinsKey] = balance;
    state["played"] = true;
    ledger->emplace_back(key, correlation);
    // The new entry is last, so its position is the size minus one.
    store.ledgerIndex.emplace(key, ledger->size() - 1);
    std::string& text = *store.ledgerText;
    text.pop_back();
    if (text.size() > 1) {
        text += ',';
    }
    text += entry;
    text += '}';
    try {
        // Passing the state itself makes WriteProgress build the file from the kept texts, which
        // is why they were extended first.
        WriteProgress(state);
    } catch (...) {
        // Cutting to the old length leaves one wrong character where the old closing brace stood.
        // {"a":"x"} is 9 characters long; after a failed append the cut gives {"a":"x", and the
        // last character is set back to a brace.
        text.resize(oldLedgerSize);
        text.back() = '}';
        // A section added by this call goes as a whole, along with what was kept about its grants.
        // Otherwise just the one new grant is taken back, and nothing at all if the key was
        // already among the grants.
        if (addedSync) {
            state.erase("sync");
            store.ForgetGrants();
        } else if (!grantKnown) {
            store.grantKeys.erase(key);
            state["sync"]["grants"].get_ref<Document::object_t&>().pop_back();
            store.grantsText->resize(oldGrantsSize);
            store.grantsText->back() = '}';
            store.grantsSum = oldGrantsSum;
        }
        store.ledgerIndex.erase(key);
        ledger->pop_back();
        values[PlayerProgress::CoinsKey] = oldBalance;
        state["walletSavedAt"] = oldWallet;
        state["played"] = oldPlayed;
        store.dirty = oldDirty;
        throw;
    }
    // Set after a successful write, so later credits skip EnsureSync until SetInt changes a
    // counted value.
    store.syncChecked = true;
}

// Returns a copy, so the text outlasts the next dump.
std::string PlayerProgress::Text() {
    if (!IsBound()) {
        throw Fondant::Core::InvalidOperationError("No account is bound");
    }
    return ProgressDetail::DumpState();
}

// Works out the time without storing it. With a saved time of 1000, a clock at 2000 gives 2000 and
// a clock set back to 900 gives 1001, so the time still moves forward.
std::int64_t PlayerProgress::NextWalletTime() {
    const std::int64_t now = Lumo::Time::UnixMilliseconds();
    std::int64_t saved = 0;
    if (const auto& state = Store().state; state && state->is_object()) {
        const auto it = state->find("walletSavedAt");
        if (it != state->end() && it->is_number_integer()) {
            saved = it->get<std::int64_t>();
        }
    }
    // Adding 1 to the largest value would overflow, so here the time stays equal instead of
    // growing.
    if (saved == std::numeric_limits<std::int64_t>::max()) {
        return saved;
    }
    return std::max(now, saved + 1);
}

std::int32_t PlayerProgress::GetInt(std::string_view key) {
    if (!IsBound()) {
        return Lumo::Settings::GetInt(key);
    }
    const Document* values = FindValues();
    if (!values) {
        return 0;
    }
    const auto it = values->find(key);
    if (it == values->end() || !it->is_number_integer()) {
        return 0;
    }
    const auto value = it->get<std::int64_t>();
    // Checked as unsigned first, because a huge number changes when read as signed:
    // 18446744073709551615 would become -1 and pass the range test below.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return value < std::numeric_limits<std::int32_t>::min() ||
                   value > std::numeric_limits<std::int32_t>::max()
               ? 0
               : static_cast<std::int32_t>(value);
}

std::optional<std::string> PlayerProgress::GetString(std::string_view key) {
    if (!IsBound()) {
        return Lumo::Settings::GetString(key);
    }
    const Document* values = FindValues();
    if (!values) {
        return std::nullopt;
    }
    const auto it = values->find(key);
    // A number under the key is not turned into text; it gives no value.
    if (it == values->end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

bool PlayerProgress::HasKey(std::string_view key) {
    if (!IsBound()) {
        return Lumo::Settings::HasKey(key);
    }
    const Document* values = FindValues();
    // Tests presence alone: a key holding another type is reported here although GetInt gives 0
    // for it.
    return values && values->contains(key);
}

void PlayerProgress::SetInt(std::string_view key, std::int32_t value) {
    if (!IsBound()) {
        Lumo::Settings::SetInt(key, value);
        return;
    }
    // Refused here rather than found broken at the next start.
    if (value < 0) {
        throw Fondant::Core::ArgumentError("Invalid progress value");
    }
    // The deadline is kept as text, so a number under its key is refused whatever its value.
    if (key == DeadlineKey) {
        throw Fondant::Core::ArgumentError("Invalid refill deadline");
    }
    auto& store = Store();
    Document& state = *store.state;
    const bool counted = ProgressDetail::IsCountedKey(key);
    // Before the value changes: a document without tallies starts them from what it holds.
    if (counted && ProgressDetail::EnsureSync(state)) {
        store.ForgetGrants();
    }
    if (counted) {
        store.syncChecked = false;  // its tallies change below
    }
    // Compared before the new value is stored, since GetInt must still see the old balance.
    // Setting the same number of coins leaves the wallet time alone.
    if (key == PlayerProgress::CoinsKey && value != GetInt(PlayerProgress::CoinsKey)) {
        state["walletSavedAt"] = NextWalletTime();
    }
    Values()[std::string(key)] = value;
    if (counted) {
        // The sum is worked out once and then kept; CommitCredit adds each new grant to it, so the
        // grants need not be added up on every change.
        if (!store.grantsSum) {
            store.grantsSum = ProgressDetail::GrantsSum(state["sync"]);
        }
        ProgressDetail::RecordCounted(state, key, value, DeviceId(), *store.grantsSum);
    }
    // The change is in memory only; the file follows when the state is committed.
    store.dirty = true;
    state["played"] = true;
}

void PlayerProgress::SetString(std::string_view key, std::string_view value) {
    if (!IsBound()) {
        Lumo::Settings::SetString(key, value);
        return;
    }
    const Document text = std::string(value);
    if (key != DeadlineKey) {
        throw Fondant::Core::ArgumentError("Invalid progress value");
    }
    // The value is checked before anything changes. A DataError from the check becomes an
    // ArgumentError, the kind callers of the setters get for a refused value.
    try {
        ProgressDetail::CheckDeadline(text);
    } catch (const Fondant::Core::DataError&) {
        throw Fondant::Core::ArgumentError("Invalid refill deadline");
    }
    Values()[std::string(key)] = text;
    Store().dirty = true;
    (*Store().state)["played"] = true;
}

const std::optional<std::string>& PlayerProgress::Owner() {
    return Store().owner;
}
const std::filesystem::path& PlayerProgress::DirectoryPath() {
    return Store().directoryPath;
}
// Being a reference to the live document is what lets Commit recognise it by address and write it
// without a copy.
const std::optional<PlayerProgress::Document>& PlayerProgress::State() {
    return Store().state;
}
// True after Bind met an unusable file, until a successful write, a Detach or the binding of
// another account.
bool PlayerProgress::NeedsRestore() {
    return Store().needsRestore;
}
// Set by the bound setters; cleared by a successful write, by Detach and when another account is
// bound.
bool PlayerProgress::Dirty() {
    return Store().dirty;
}
const ProgressDefaults& PlayerProgress::Defaults() {
    return Store().defaults;
}
