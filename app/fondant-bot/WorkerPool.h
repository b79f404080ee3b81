#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BotRunner.h"

namespace Fondant::Game::Common {
class Level;
}

namespace Fondant::Bot {

struct Job {
    int level = 1;
    uint64_t seed = 1;
};

// The jobs of a pool, each computed from its index when a worker takes it: a sweep of 100,000
// runs holds no list of them, which every forked worker would otherwise carry in its memory.
class JobList {
public:
    JobList(size_t count, std::function<Job(size_t)> jobAt) : count(count), jobAt(std::move(jobAt)) {}
    JobList(const std::vector<Job>& jobs)  // NOLINT: a list is a job list
        : count(jobs.size()), jobAt([&jobs](size_t i) { return jobs[i]; }) {}
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Job operator[](size_t i) const { return jobAt(i); }

private:
    size_t count;
    std::function<Job(size_t)> jobAt;
};

struct PoolSettings {
    int workers = 1;
    std::string strategy = "greedy";
    double thinkSeconds = 1.0;
    // Real seconds one run may take before its worker is killed and the run reported as hung.
    double runTimeoutSeconds = 300;
    // Each worker keeps the player's files in a scratch directory of its own under here.
    std::filesystem::path scratchRoot = std::filesystem::temp_directory_path();
    // Plays one run in the worker instead of the bot (tests of the pool itself).
    std::function<RunResult(const RunRequest&)> play;
    // A level held in memory that every worker plays instead of the shipped "Levels/<n>" (the
    // jobs then name its id): a level file being designed.
    std::shared_ptr<const Game::Common::Level> level;
    // Asked after every result and at least twice a second: true ends the pool at once. Runs
    // still being played are dropped unreported and their workers killed.
    std::function<bool()> shouldStop;
};

// Runs jobs in worker processes: the engine is one per process, so parallel runs need
// processes, not threads. Workers take the next job from a shared counter; a worker that
// crashes or hangs costs only its current run, which is reported as a failure, and is replaced.
// `onResult` runs in the calling process, in completion order, with the job's index.
class WorkerPool {
public:
    using ResultHandler = std::function<void(size_t jobIndex, const RunResult& result)>;
    static void Run(const JobList& jobs, const PoolSettings& settings,
                    const ResultHandler& onResult);

    // The line format between a worker and the pool (public for tests).
    static std::string EncodeResult(size_t jobIndex, const RunResult& result);
    static bool DecodeResult(const std::string& line, size_t& jobIndex, RunResult& result);
};

}  // namespace Fondant::Bot
