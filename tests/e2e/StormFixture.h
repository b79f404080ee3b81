#pragma once

// kill -9 at random moments of purchases and gift claims, and events lost on the way: after every
// round the device is started once more and the books must agree. Each round is drawn from the
// case's seed and its number, so a failing round replays alone:
//   FONDANT_E2E_SEED=S FONDANT_E2E_ROUND=R test_e2e_processes --gtest_filter=KillStorm*
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>
#include <utility>

#include "ProcessFixture.h"
#include "host/ServerStore.h"

namespace E2e {

inline constexpr int Rounds = 60;      // per storm: one of purchases, one of gift claims
inline constexpr int DropRounds = 12;  // per flow, with lost events

enum class Flow { Purchase, Gift };

class KillStormTest : public ProcessTest {
protected:
    static std::string GiftCode(int round) { return "STORM" + std::to_string(round); }

    void AddGiftCodes(int rounds) {
        OstrelHost::ServerStore store(server);
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        for (int round = 0; round < rounds; ++round) {
            OstrelHost::ServerStore::GiftCode code;
            code.code = GiftCode(round);
            code.coins = 100 + round;
            store.AddCode(code, now);
        }
    }

    static std::vector<std::string> Script(Flow flow, int round, std::mt19937_64& draw) {
        if (flow == Flow::Purchase) {
            return {"wait-scene HomeScene", "press Coin shop", draw() % 2 ? "press $0.99" : "press $4.99",
                    "wait-text Payment successful 10", "frames 30"};
        }
        return {"wait-scene HomeScene", "press Gift code",       "type " + GiftCode(round),
                "press Claim",          "wait-text Redeemed 10", "frames 30"};
    }

    // One round: the flow, killed at a drawn moment: from the start (sign-in, deliveries) or after
    // the press that sends the purchase or the code to the server.
    void Round(Flow flow, int round, std::uint64_t seed, const std::string& hostConfig) {
        std::mt19937_64 draw(seed * 1000003u + static_cast<std::uint64_t>(round));
        const std::filesystem::path device = Device("device");
        auto game = StartGame(device, hostConfig);
        const std::vector<std::string> script = Script(flow, round, draw);
        const bool fromStart = draw() % 3 == 0;
        const int delayMs = static_cast<int>(draw() % (fromStart ? 700 : 250));
        if (fromStart) {
            for (const std::string& line : script) {
                game->Send(line);
            }
        } else {
            const std::string action = flow == Flow::Purchase ? "press $" : "press Claim";
            for (const std::string& line : script) {
                const std::string reply = game->Run(line, 15);
                if (line.rfind(action, 0) == 0 || reply.rfind("ok", 0) != 0) {
                    break;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        game->Kill();
        Tally(device, [&] { Settle(device); });
        EXPECT_TRUE(Books(device)) << "round " << round << " of seed " << seed << ": killed " << delayMs
                                   << " ms after " << (fromStart ? "the start" : "the press")
                                   << Transcript(*game);
    }

    // Rounds 0 to count - 1, or only FONDANT_E2E_ROUND (its drawn moment, on a fresh device).
    static std::pair<int, int> RoundRange(int count) {
        const char* only = std::getenv("FONDANT_E2E_ROUND");
        const int first = only && *only ? std::atoi(only) : 0;
        return {first, only && *only ? first + 1 : count};
    }

    // What each round came to: a grant credited before the game ended, one credited only at the
    // next start (delivered again), or none made (ended before the server took the purchase or
    // the code). Printed after the storm, for the record.
    struct Outcomes {
        int creditedBefore = 0;
        int creditedAfter = 0;
        int noGrant = 0;
        size_t ledger = 0;
    } outcomes;

    void Tally(const std::filesystem::path& device, const std::function<void()>& settle) {
        const std::string account = Account();
        const size_t before = account.empty() ? 0 : ReadProgress(device, account).ledger.size();
        settle();
        const size_t after = ReadProgress(device, Account()).ledger.size();
        outcomes.creditedBefore += before > outcomes.ledger ? 1 : 0;
        outcomes.creditedAfter += after > before ? 1 : 0;
        outcomes.noGrant += after == outcomes.ledger ? 1 : 0;
        outcomes.ledger = after;
    }

    void PrintOutcomes(int rounds) const {
        std::printf(
            "%d rounds: %d credited before the game ended, %d credited at the next start, %d with no grant\n",
            rounds, outcomes.creditedBefore, outcomes.creditedAfter, outcomes.noGrant);
    }

    void Storm(Flow flow, std::uint64_t fallbackSeed, const std::string& hostConfig = "") {
        const std::uint64_t seed = CaseSeed(fallbackSeed);
        if (flow == Flow::Gift) {
            AddGiftCodes(Rounds);
        }
        const auto [first, last] = RoundRange(Rounds);
        for (int round = first; round < last && !HasFailure(); ++round) {
            Round(flow, round, seed, hostConfig);
        }
        PrintOutcomes(last - first);
    }
};

// A lost event (one in five) instead of a kill: the round ends by itself, or its waits give up
// and the script quits; the next start must still settle the books.
class LostEventsTest : public KillStormTest {
protected:
    void Drops(Flow flow, std::uint64_t fallbackSeed) {
        const std::uint64_t seed = CaseSeed(fallbackSeed);
        if (flow == Flow::Gift) {
            AddGiftCodes(DropRounds);
        }
        const std::filesystem::path device = Device("device");
        const auto [first, last] = RoundRange(DropRounds);
        for (int round = first; round < last && !HasFailure(); ++round) {
            std::mt19937_64 draw(seed * 1000003u + static_cast<std::uint64_t>(round));
            const std::string faults = R"({"seed":)" +
                                       std::to_string(seed + static_cast<std::uint64_t>(round)) +
                                       R"(,"faults":{"dropEvent":0.2}})";
            auto game = StartGame(device, faults);
            std::vector<std::string> script = Script(flow, round, draw);
            // Short waits: a lost answer is waited out on the wall clock.
            script[0] = "wait-scene HomeScene 4";
            script[script.size() - 2] =
                flow == Flow::Purchase ? "wait-text Payment successful 2" : "wait-text Redeemed 2";
            for (const std::string& line : script) {
                if (game->Run(line, 90).rfind("ok", 0) != 0) {
                    break;
                }
            }
            game->Finish(90);
            Tally(device, [&] { Settle(device); });
            EXPECT_TRUE(Books(device)) << "round " << round << " of seed " << seed << Transcript(*game);
        }
        PrintOutcomes(last - first);
    }
};

}  // namespace E2e
