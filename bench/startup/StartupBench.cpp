#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/ServerStore.h"

// Process start to the first frame of "HomeScene": the game itself, headless, on the shipped SDK
// configuration, signing in a new player on a new device each time (fresh data and server
// directories per run; the legal documents accepted in advance). The game prints the figure;
// this runs it and reports it, the median over the repetitions.
extern char** environ;

namespace {

// The milliseconds the game printed, or a negative number when it never reached the home scene.
double RunOnce(const std::filesystem::path& dataDir, const std::filesystem::path& serverDir = {},
               std::string* log = nullptr) {
    const std::filesystem::path output = dataDir.string() + ".out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const std::filesystem::path errors = dataDir.string() + ".err";
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const std::string binary = FONDANT_BINARY;
    const std::string dir = dataDir.string();
    const std::string server = serverDir.empty() ? dataDir.string() + ".server" : serverDir.string();
    std::vector<char*> argv = {
        const_cast<char*>(binary.c_str()), const_cast<char*>("--headless"),   const_cast<char*>("--frames"),
        const_cast<char*>("600"),          const_cast<char*>("--data-dir"),   const_cast<char*>(dir.c_str()),
        const_cast<char*>("--server-dir"), const_cast<char*>(server.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (log) {
        std::ifstream err(errors);
        std::stringstream text;
        text << err.rdbuf();
        *log = text.str();
    }
    std::ifstream in(output);
    std::string line;
    const std::string marker = "First frame of \"HomeScene\" after ";
    while (std::getline(in, line)) {
        const size_t at = line.find(marker);
        if (at != std::string::npos) {
            return std::stod(line.substr(at + marker.size()));
        }
    }
    return -1;
}

void BM_StartToHomeScene(benchmark::State& state) {
    ::setenv("OSTREL_HOST_ACCEPT_TERMS", "2026-01", 1);
    char pattern[] = "/tmp/fondant-startup-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::filesystem::path root = pattern;
    int run = 0;
    for (auto _ : state) {
        const double ms = RunOnce(root / std::to_string(run++));
        if (ms < 0) {
            state.SkipWithError("the game did not reach HomeScene");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

// A player with a long purchase history: `entries` credits in the ledger. The first start makes
// the account; then its progress file gets the ledger, and the same is stored as its cloud copy.
struct LedgerPlayer {
    std::filesystem::path root;
    std::filesystem::path device;
    std::filesystem::path server;
    bool ready = false;

    explicit LedgerPlayer(int entries) {
        char pattern[] = "/tmp/fondant-ledger-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            return;
        }
        root = pattern;
        device = root / "device";
        server = root / "server";
        if (RunOnce(device, server) < 0) {
            return;
        }
        std::filesystem::path file;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(device / "accounts")) {
            if (entry.path().filename() == "progress.json") {
                file = entry.path();
            }
        }
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        std::string document = text.str();
        const std::string empty = "\"processed\":{}";
        const size_t at = document.find(empty);
        if (at == std::string::npos) {
            return;
        }
        std::string ledger = "\"processed\":{";
        char entry[96];
        for (int i = 0; i < entries; ++i) {
            std::snprintf(entry, sizeof entry,
                          "%s\"tx-%08d\":\"0123456789abcdef0123456789abcdef/fondant.coins.100\"",
                          i == 0 ? "" : ",", i);
            ledger += entry;
        }
        ledger += "}";
        document.replace(at, empty.size(), ledger);
        // Each grant's coins under "sync" too, as the game keeps them for merging two devices' copies,
        // and the balance they add up to.
        std::string grants = ",\"sync\":{\"base\":{\"num_coins\":500},\"grants\":{";
        for (int i = 0; i < entries; ++i) {
            std::snprintf(entry, sizeof entry, "%s\"tx-%08d\":100", i == 0 ? "" : ",", i);
            grants += entry;
        }
        grants += "},\"devices\":{}}";
        document.insert(document.size() - 1, grants);
        const std::string coins = "\"num_coins\":500";
        if (const size_t c = document.find(coins); c != std::string::npos) {
            document.replace(c, coins.size(), "\"num_coins\":" + std::to_string(500 + 100LL * entries));
        }
        const std::string played = "\"played\":false";
        if (const size_t p = document.find(played); p != std::string::npos) {
            document.replace(p, played.size(), "\"played\":true");
        }
        std::ofstream(file, std::ios::trunc) << document;
        OstrelHost::ServerStore store(server);
        const std::vector<OstrelHost::ServerStore::Account> accounts = store.Accounts();
        ready = accounts.size() == 1 && store.StoreSnapshot(accounts.front().id, document, 1).has_value();
    }
    ~LedgerPlayer() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

bool TimedOut(const std::string& log) {
    return log.find("timed out") != std::string::npos || log.find("failed") != std::string::npos;
}

// Start-up of that player on the device holding the ledger: the progress is read, the cloud
// copy checked against it.
void BM_StartWithLedger(benchmark::State& state) {
    ::setenv("OSTREL_HOST_ACCEPT_TERMS", "2026-01", 1);
    LedgerPlayer player(static_cast<int>(state.range(0)));
    if (!player.ready) {
        state.SkipWithError("the player could not be made");
        return;
    }
    for (auto _ : state) {
        std::string log;
        const double ms = RunOnce(player.device, player.server, &log);
        if (ms < 0 || TimedOut(log)) {
            state.SkipWithError(("the game did not start cleanly: " + log).c_str());
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

// A new device of that player: the cloud copy with the whole ledger is restored and committed
// before the home screen.
void BM_RestoreLedgerOnNewDevice(benchmark::State& state) {
    ::setenv("OSTREL_HOST_ACCEPT_TERMS", "2026-01", 1);
    LedgerPlayer player(static_cast<int>(state.range(0)));
    if (!player.ready) {
        state.SkipWithError("the player could not be made");
        return;
    }
    int run = 0;
    for (auto _ : state) {
        std::string log;
        const std::filesystem::path device = player.root / ("new-" + std::to_string(run++));
        const double ms = RunOnce(device, player.server, &log);
        if (ms < 0 || TimedOut(log) || log.find("restored cloud revision") == std::string::npos) {
            state.SkipWithError(("the cloud copy was not restored cleanly: " + log).c_str());
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

}  // namespace

// Five cold starts for each ledger length, with their spread.
void LedgerRuns(benchmark::internal::Benchmark* bench) {
    bench->Arg(10000)
        ->Arg(100000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ComputeStatistics(
            "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_StartWithLedger)->Apply(LedgerRuns);
BENCHMARK(BM_RestoreLedgerOnNewDevice)->Apply(LedgerRuns);

BENCHMARK(BM_StartToHomeScene)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
