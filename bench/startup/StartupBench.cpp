#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Process start to the first frame of "HomeScene": the game itself, headless, on the shipped SDK
// configuration, signing in a new player on a new device each time (fresh data and server
// directories per run; the legal documents accepted in advance). The game prints the figure;
// this runs it and reports it, the median over the repetitions.
extern char** environ;

namespace {

// The milliseconds the game printed, or a negative number when it never reached the home scene.
double RunOnce(const std::filesystem::path& dataDir) {
    const std::filesystem::path output = dataDir.string() + ".out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string binary = FONDANT_BINARY;
    const std::string dir = dataDir.string();
    const std::string server = dataDir.string() + ".server";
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

}  // namespace

BENCHMARK(BM_StartToHomeScene)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
