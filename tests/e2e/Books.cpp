/*
 * Checks that a player's coins, purchases and gift codes add up between saved progress and the
 * server's store. BooksAgree starts from a device's file and CloudBooksAgree from the account's
 * latest snapshot; both turn the text into a DeviceProgress with ParseProgress and hand it to
 * BooksOf. That compares it with the store's grants and codes and with the caller's Expected
 * values. Faults are gathered as text instead of stopping at the first, so one failed assertion
 * shows how they hang together.
 */
#include "Books.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/ServerStore.h"
#include "services/PlayerProgress.h"

namespace E2e {

namespace {

using Json = nlohmann::ordered_json;

// Answers 0 for a key that names no level: another prefix, no digits after it, or a number too
// large for an int. "level_stars_12" with the prefix "level_stars_" gives 12.
int LevelNumber(const std::string& key, const std::string& prefix) {
    try {
        return key.rfind(prefix, 0) == 0 ? std::stoi(key.substr(prefix.size())) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

std::filesystem::path ProgressFile(const std::filesystem::path& dataDir, const std::string& accountId) {
    // Only the last part of the AccountDirectory path is used, placed under the given data
    // directory, so one test can look into the folders of several devices.
    return dataDir / "accounts" / PlayerProgress::AccountDirectory(accountId).filename() / "progress.json";
}

DeviceProgress ReadProgress(const std::filesystem::path& dataDir, const std::string& accountId) {
    std::ifstream in(ProgressFile(dataDir, accountId));
    if (!in) {
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseProgress(text.str());
}

DeviceProgress ParseProgress(const std::string& text) {
    DeviceProgress progress;
    // The false turns off exceptions: broken text gives a discarded value, which is no object, so
    // the check below returns progress with readable still false.
    const Json document = Json::parse(text, nullptr, false);
    // The order matters: a key must be known to exist before it is looked up with [] on a constant
    // document.
    if (!document.is_object() || !document.contains("values") || !document["values"].is_object()) {
        return progress;
    }
    progress.readable = true;
    const Json& values = document["values"];
    progress.coins = values.value("num_coins", 0LL);
    progress.lives = values.value("num_lives", 0);
    progress.level = std::max(1, values.value("next_level", 1));
    for (const auto& [key, value] : values.items()) {
        // A level of 0 means the key is about something else.
        if (const int level = LevelNumber(key, "level_stars_"); level > 0 && value.is_number_integer()) {
            progress.stars[level] = value.get<int>();
        }
    }
    if (document.contains("processed") && document["processed"].is_object()) {
        for (const auto& [key, value] : document["processed"].items()) {
            // A correlation that is not a string is kept as its JSON text, so BooksOf can show it
            // in the mismatch instead of losing the entry.
            progress.ledger[key] = value.is_string() ? value.get<std::string>() : value.dump();
        }
    }
    return progress;
}

std::string AccountNamed(const std::filesystem::path& serverDir, const std::string& player) {
    OstrelHost::ServerStore store(serverDir);
    const auto account = store.FindAccountByName(player);
    return account ? account->id : "";
}

namespace {

::testing::AssertionResult BooksOf(OstrelHost::ServerStore& store, const DeviceProgress& progress,
                                   const std::string& accountId, const Expected& expected,
                                   const std::string& where) {
    std::ostringstream faults;
    std::map<std::string, OstrelHost::ServerStore::Grant> grants;
    std::map<std::string, int> redeemGrants;  // all accounts, to match the codes' uses
    for (OstrelHost::ServerStore::Grant& grant : store.Grants()) {
        // Counted before the account is checked, because a gift code's uses are not split by
        // account either.
        redeemGrants["all"] += grant.source == "redeem" ? 1 : 0;
        if (grant.accountId == accountId) {
            grants[grant.transactionKey] = grant;
        }
    }

    // Sums the coins of the ledger entries that match a grant. An entry without one adds nothing,
    // so coins it did bring also show up as a wrong balance.
    std::int64_t credited = 0;
    for (const auto& [key, correlation] : progress.ledger) {
        const auto grant = grants.find(key);
        if (grant == grants.end()) {
            faults << "\n  ledger entry " << key << " is no grant of this account (coins from nowhere)";
            continue;
        }
        const OstrelHost::ServerStore::Grant& g = grant->second;
        // The coins are still added below: the ledger says the device credited them, and the
        // balance is checked against what was credited.
        if (g.state == "refunded") {
            faults << "\n  " << g.source << " grant " << key << " was credited and refunded (" << g.coins
                   << " coins twice)";
        }
        const std::string expectedCorrelation =
            g.source == "redeem" ? "redeem" : g.clientPurchaseId + "/" + g.productId;
        if (correlation != expectedCorrelation) {
            faults << "\n  ledger entry " << key << " says \"" << correlation << "\", the grant is "
                   << expectedCorrelation;
        }
        credited += g.coins;
    }
    std::ostringstream missing;
    int lost = 0;  // finished by the game yet never credited
    int owed = 0;  // still delivered again
    for (const auto& [key, g] : grants) {
        // A refunded grant belongs in no ledger, so its absence is right.
        if (g.state != "refunded" && !progress.ledger.count(key)) {
            (g.state == "finished" ? lost : owed) += 1;
            missing << "\n  " << g.source << " grant " << key << " (" << g.coins << " coins, " << g.state
                    << ", delivered " << g.deliveries << " times) is in no ledger: "
                    << (g.source == "redeem" ? "a code spent without its coins" : "a paid purchase lost");
        }
    }
    // The list of missing grants is shown only if something is wrong. With one grant expected to
    // be owed, one unfinished grant outside the ledger passes in silence, while a finished one is
    // always a fault.
    if (lost > 0 || owed != expected.owed) {
        faults << missing.str();
        if (owed != expected.owed) {
            faults << "\n  " << owed << " grants still owed, " << expected.owed << " expected";
        }
    }
    // For example, 500 at the start, 100 credited and 30 spent must leave 570.
    const std::int64_t balance = expected.startCoins + credited - expected.spent;
    if (progress.coins != balance) {
        faults << "\n  balance " << progress.coins << ", the books say " << expected.startCoins << " + "
               << credited << " credited - " << expected.spent << " spent = " << balance;
    }
    std::int64_t uses = 0;
    for (const OstrelHost::ServerStore::GiftCode& code : store.Codes()) {
        uses += code.uses;
    }
    if (uses != redeemGrants["all"]) {
        faults << "\n  " << uses << " gift code uses but " << redeemGrants["all"] << " redeem grants";
    }
    // Progress may be ahead of what the caller expects, but not behind.
    if (progress.level < expected.level) {
        faults << "\n  level " << progress.level << " open, " << expected.level << " was before";
    }
    for (const auto& [level, stars] : expected.stars) {
        const auto now = progress.stars.find(level);
        // A level with no entry is a fault even where 0 stars were expected; levels the caller
        // does not name are not checked.
        if (now == progress.stars.end() || now->second < stars) {
            faults << "\n  level " << level << " has " << (now == progress.stars.end() ? 0 : now->second)
                   << " stars, " << stars << " before";
        }
    }
    const std::string text = faults.str();
    if (text.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the books of " << accountId << " " << where << " disagree:" << text;
}

}  // namespace

::testing::AssertionResult BooksAgree(const std::filesystem::path& serverDir,
                                      const std::filesystem::path& dataDir, const std::string& accountId,
                                      const Expected& expected) {
    const DeviceProgress progress = ReadProgress(dataDir, accountId);
    // Unreadable progress holds default values, which would otherwise be reported as a string of
    // false disagreements.
    if (!progress.readable) {
        return ::testing::AssertionFailure()
               << "no readable progress at " << ProgressFile(dataDir, accountId);
    }
    OstrelHost::ServerStore store(serverDir);
    return BooksOf(store, progress, accountId, expected, "on " + dataDir.filename().string());
}

::testing::AssertionResult CloudBooksAgree(const std::filesystem::path& serverDir, const std::string& accountId,
                                           const Expected& expected) {
    OstrelHost::ServerStore store(serverDir);
    const auto latest = store.LatestSnapshot(accountId);
    if (!latest) {
        return ::testing::AssertionFailure() << "no cloud copy of " << accountId;
    }
    // The snapshot is a progress document like the device's file, so the same parser and the same
    // checks serve both.
    const DeviceProgress progress = ParseProgress(latest->snapshot);
    if (!progress.readable) {
        return ::testing::AssertionFailure() << "cloud revision " << latest->revision << " is no progress";
    }
    return BooksOf(store, progress, accountId, expected,
                   "in cloud revision " + std::to_string(latest->revision));
}

}  // namespace E2e
