/*
 * Checks that the server store stays consistent when its process dies in the middle of an
 * operation. The fixture seeds a directory with an account, an open purchase and a code; a forked
 * child then runs one operation on it and kills itself at a named step. The parent reopens the
 * directory and accepts either outcome, done or not done, as long as the records agree and no
 * grant is doubled. A store must be closed before the fork, since parent and child use the same
 * files.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "HostFixture.h"

using OstrelHost::ServerStore;

namespace {

constexpr int64_t T0 = 1'800'000'000'000;
const std::string Purchase = std::string(32, 'c');

// Runs `operation` in a child process that is killed at step `step`; true if it was killed.
bool KilledAt(const std::filesystem::path& dir, const std::string& step,
              const std::function<void(ServerStore&)>& operation) {
    // The child opens its own store after the fork, so it inherits no open one from the parent.
    const pid_t child = fork();
    if (child == 0) {
        try {
            ServerStore store(dir);
            store.SetStepHook([&step](std::string_view name) {
                if (name == step) {
                    // SIGKILL can't be caught, so no destructor or rollback code runs, as in a
                    // real crash.
                    raise(SIGKILL);
                }
            });
            operation(store);
        } catch (...) {
            _exit(3);
        }
        // Leaves without the exit handlers copied from the test process. Reaching this line means
        // the step never came up; KilledAt then returns false, so a misspelled step name fails the
        // test.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::set<std::string> Keys(ServerStore& store) {
    std::set<std::string> keys;
    for (const auto& grant : store.Grants()) {
        // insert reports false for a key already in the set, so a doubled grant fails here even
        // though the set would hide it.
        EXPECT_TRUE(keys.insert(grant.transactionKey).second) << "key twice: " << grant.transactionKey;
    }
    return keys;
}

class CrashTest : public ::testing::TestWithParam<const char*> {
protected:
    TempDir dir;
    std::string accountId;
    void SetUp() override {
        ServerStore store(dir.path);
        accountId = store.CreateAccount("Crash", T0).id;
        store.OpenPurchase(accountId, "fondant.coins.100", Purchase, std::string(32, 'd'), T0);
        store.AddCode({"ONCE", 40, 1, std::nullopt, std::nullopt, std::nullopt, false, 0}, T0);
    }
};

}  // namespace

class GrantCrash : public CrashTest {};

TEST_P(GrantCrash, AKilledGrantIsWholeOrAbsentAndNeverDoubled) {
    ASSERT_TRUE(KilledAt(dir.path, GetParam(), [](ServerStore& s) { s.VerifyPurchase(Purchase, T0); }));
    ServerStore store(dir.path);
    const auto grants = store.Grants();
    const auto purchase = store.Purchases().front();
    // The test doesn't tie a step to an outcome: with no grant the purchase must still be open,
    // and with one it must be verified under the same key.
    if (grants.empty()) {
        EXPECT_EQ(purchase.state, "open");
        store.VerifyPurchase(Purchase, T0);  // the retry grants
    } else {
        ASSERT_EQ(grants.size(), 1u);
        EXPECT_EQ(purchase.state, "verified");
        EXPECT_EQ(purchase.transactionKey, grants[0].transactionKey);
        EXPECT_THROW(store.VerifyPurchase(Purchase, T0), OstrelHost::StoreRefusal);
    }
    EXPECT_EQ(Keys(store).size(), 1u);
    // The crash may have come before the buyer was told, so the grant must still be due for
    // delivery.
    EXPECT_EQ(store.TakeRedeliveries(accountId).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Steps, GrantCrash,
                         ::testing::Values("grant:start", "grant:begun", "grant:inserted", "grant:updated",
                                           "grant:committed"));

class FinishCrash : public CrashTest {};

TEST_P(FinishCrash, AKilledFinishLeavesTheGrantDueOrDone) {
    std::string key;
    {
        ServerStore store(dir.path);
        key = store.VerifyPurchase(Purchase, T0).transactionKey;
    }
    ASSERT_TRUE(KilledAt(dir.path, GetParam(), [&key](ServerStore& s) { s.FinishGrant(key, true, T0); }));
    ServerStore store(dir.path);
    const auto grant = store.FindGrant(key);
    ASSERT_TRUE(grant);
    const auto purchase = store.Purchases().front();
    // Grant and purchase must change together: both still verified and due, or both finished.
    if (grant->state == "verified") {
        EXPECT_EQ(purchase.state, "verified");
        EXPECT_EQ(store.TakeRedeliveries(accountId).size(), 1u) << "still due, so delivered again";
    } else {
        EXPECT_EQ(grant->state, "finished");
        EXPECT_EQ(purchase.state, "finished");
        EXPECT_TRUE(store.TakeRedeliveries(accountId).empty());
    }
    EXPECT_EQ(Keys(store).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Steps, FinishCrash,
                         ::testing::Values("finish:start", "finish:read", "finish:grant", "finish:purchase",
                                           "finish:committed"));

class RedeemCrash : public CrashTest {};

TEST_P(RedeemCrash, AKilledRedeemUsesTheCodeOnceAtMost) {
    const std::string id = accountId;
    ASSERT_TRUE(KilledAt(dir.path, GetParam(), [&id](ServerStore& s) { s.Redeem(id, "once", T0); }));
    ServerStore store(dir.path);
    const auto usesBefore = store.Codes().front().uses;
    // The seeded purchase is left open and has no grant, so a grant found here comes from the
    // code.
    const size_t grantsBefore = store.Grants().size();
    EXPECT_EQ(static_cast<size_t>(usesBefore), grantsBefore) << "a use and its grant go together";
    const auto again = store.Redeem(id, "ONCE", T0);
    // If the crash left 0 uses, this retry succeeds and makes it 1; if it left 1, the retry is
    // refused and the count stays 1.
    EXPECT_EQ(again.ok, usesBefore == 0);
    EXPECT_EQ(store.Codes().front().uses, 1);
    EXPECT_EQ(Keys(store).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Steps, RedeemCrash,
                         ::testing::Values("redeem:start", "redeem:begun", "redeem:grant", "redeem:use",
                                           "redeem:committed"));
