#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Settings.h"
#include "engine/Testing.h"
#include "services/GameServices.h"
#include "services/PlayerProgress.h"

// Committing the progress of a player deep into the game, and crediting a coin grant (balance and
// ledger entry in one commit), next to the least a durable replace of the same bytes can cost on
// this disk. Run from a directory on the disk under test (the
// temporary data directory is made in the working directory).
namespace {

class Account {
public:
    Account() {
        char pattern[] = "bench-progress-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        root = std::filesystem::absolute(pattern);
        std::filesystem::create_directories(root / "assets" / "Resources");
        std::ofstream(root / "assets" / "Resources" / "game_configuration.json")
            << R"({"maxLives":5,"initialCoins":100})";
        Lumo::Paths::SetAssetsPath(root / "assets");
        engine = std::make_unique<Lumo::HeadlessEngine>(root / "data");
        Lumo::Settings::SetInt("legacy_progress_claimed", 1);
        PlayerProgress::Bind("bench-player");
        for (int level = 1; level <= 200; ++level) {
            PlayerProgress::SetInt("level_stars_" + std::to_string(level), level % 3 + 1);
            PlayerProgress::SetInt("level_score_" + std::to_string(level), 10000 + level * 137);
        }
        PlayerProgress::SetInt("num_coins", 4321);
        PlayerProgress::SetInt("next_level", 201);
        PlayerProgress::Commit(*PlayerProgress::State());
    }
    ~Account() {
        PlayerProgress::Detach();
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    // A new transaction key each time, as every purchase brings; the services component is made
    // on first use (it is not started: a grant needs only the bound progress).
    void Grant() {
        if (!services) {
            services = Lumo::Object::Create("GameServices")->AddComponent<GameServices>();
        }
        std::int64_t granted = 0;
        const std::string key = "tx-" + std::to_string(nextKey++);
        if (!services->Grant(key, "0123456789abcdef0123456789abcdef/fondant.coins.100", 1, granted)) {
            std::fprintf(stderr, "grant refused\n");
            std::exit(1);
        }
    }

    std::filesystem::path root;
    std::unique_ptr<Lumo::HeadlessEngine> engine;
    GameServices* services = nullptr;
    int nextKey = 0;
};

Account& TheAccount() {
    static Account account;
    return account;
}

void BM_Commit(benchmark::State& state) {
    TheAccount();
    for (auto _ : state) {
        PlayerProgress::Commit(*PlayerProgress::State());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(PlayerProgress::State()->dump().size()));
}

// open, write, fsync, close, rename, directory fsync: nothing else.
bool BareDurableReplace(const std::string& text, const std::filesystem::path& dir, const std::string& target,
                        const std::string& tmp) {
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(tmp.c_str(), target.c_str()) != 0) {
        return false;
    }
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dfd >= 0 && ::fsync(dfd) == 0;
    ::close(dfd);
    return synced;
}

struct BareTarget {
    std::string text = PlayerProgress::State()->dump();
    std::filesystem::path dir = PlayerProgress::DirectoryPath();
    std::string target = (dir / "bare.json").string();
    std::string tmp = target + ".tmp";
};

void BM_BareDurableReplace(benchmark::State& state) {
    TheAccount();
    const BareTarget bare;
    for (auto _ : state) {
        if (!BareDurableReplace(bare.text, bare.dir, bare.target, bare.tmp)) {
            state.SkipWithError("bare write failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bare.text.size()));
}

// Both, alternating, so that the disk's mood swings hit them alike; reports the ratio.
void BM_CommitOverBare(benchmark::State& state) {
    TheAccount();
    const BareTarget bare;
    using Clock = std::chrono::steady_clock;
    Clock::duration commit{};
    Clock::duration plain{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PlayerProgress::Commit(*PlayerProgress::State());
        const auto t1 = Clock::now();
        if (!BareDurableReplace(bare.text, bare.dir, bare.target, bare.tmp)) {
            state.SkipWithError("bare write failed");
            break;
        }
        const auto t2 = Clock::now();
        commit += t1 - t0;
        plain += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["commit_us"] = std::chrono::duration<double, std::micro>(commit).count() / n;
    state.counters["bare_us"] = std::chrono::duration<double, std::micro>(plain).count() / n;
    state.counters["ratio"] = static_cast<double>(commit.count()) / static_cast<double>(plain.count());
}

// A grant next to a bare write of the bytes it just committed, alternating; reports the ratio.
// The ledger grows by one entry a grant, as a long purchase history does. AfterPlay: before
// each grant (untimed) a level record and a booster count change and are committed, as play
// between two purchases does, so the grant cannot lean on what the one before it kept.
template <bool AfterPlay>
void GrantOverBare(benchmark::State& state) {
    Account& account = TheAccount();
    const BareTarget bare;
    using Clock = std::chrono::steady_clock;
    Clock::duration grant{};
    Clock::duration plain{};
    int round = 0;
    for (auto _ : state) {
        if constexpr (AfterPlay) {
            ++round;
            PlayerProgress::SetInt("level_score_" + std::to_string(round % 200 + 1), 20000 + round);
            PlayerProgress::SetInt("num_boosters_0", round % 5);
            PlayerProgress::Commit(*PlayerProgress::State());
        }
        const auto t0 = Clock::now();
        account.Grant();
        const auto t1 = Clock::now();
        const std::string text = PlayerProgress::State()->dump();
        const auto t2 = Clock::now();
        if (!BareDurableReplace(text, bare.dir, bare.target, bare.tmp)) {
            state.SkipWithError("bare write failed");
            break;
        }
        const auto t3 = Clock::now();
        grant += t1 - t0;
        plain += t3 - t2;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["grant_us"] = std::chrono::duration<double, std::micro>(grant).count() / n;
    state.counters["bare_us"] = std::chrono::duration<double, std::micro>(plain).count() / n;
    state.counters["ratio"] = static_cast<double>(grant.count()) / static_cast<double>(plain.count());
}

void BM_GrantOverBare(benchmark::State& state) {
    GrantOverBare<false>(state);
}

void BM_GrantAfterPlayOverBare(benchmark::State& state) {
    GrantOverBare<true>(state);
}

// What a flush adds on top of the disk work: the document as text.
void BM_DocumentText(benchmark::State& state) {
    TheAccount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlayerProgress::State()->dump());
    }
}

}  // namespace

BENCHMARK(BM_Commit)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareDurableReplace)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CommitOverBare)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GrantOverBare)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300)->Repetitions(3);
BENCHMARK(BM_GrantAfterPlayOverBare)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300)->Repetitions(3);
BENCHMARK(BM_DocumentText)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
