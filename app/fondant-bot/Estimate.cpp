/*
 * Plays one level under many seeds and turns the results into a win rate with its uncertainty.
 * Estimate::Run queues one job per seed and hands them to WorkerPool::Run, whose callback extends
 * the unbroken prefix of seeds and applies the stopping rule to it. DifficultyEstimate::Of
 * condenses that prefix into counts and averages, and JsonLine prints them. The callback and the
 * pool's shouldStop share Run's local variables: setting stopAt in one makes the other ask the
 * pool to stop. ProportionTest stands apart and compares two finished win counts.
 */
#include "Estimate.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "WorkerPool.h"
#include "common/Level.h"

namespace Fondant::Bot {

namespace {

constexpr double Z95 = 1.959963984540054;

double Rounded(double value, int digits) {
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

// Mean of what the best `share` of runs had left: won runs first, most left first.
double BestLeft(const std::vector<int>& left, double share) {
    if (left.empty()) {
        return 0;
    }
    // Rounds the share up to whole runs, at least one: 5 % of 110 runs is 5.5, so 6 are averaged.
    // The tiny subtraction keeps a product just above a whole number from taking one run more. The
    // list must already be sorted best first.
    const size_t count = std::max<size_t>(1, static_cast<size_t>(std::ceil(share * left.size() - 1e-9)));
    double total = 0;
    for (size_t i = 0; i < count; ++i) {
        total += left[i];
    }
    return total / static_cast<double>(count);
}

}  // namespace

Interval Interval::Wilson(int successes, int trials) {
    if (trials <= 0) {
        return {0, 1};
    }
    const double n = trials;
    const double p = successes / n;
    const double z2 = Z95 * Z95;
    // The centre is pulled from p towards one half, less so as n grows. 50 of 100 gives about
    // 0.404 to 0.596; 0 of 100 still gives 0 to about 0.037.
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double spread = Z95 * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
    return {std::max(0.0, centre - spread), std::min(1.0, centre + spread)};
}

DifficultyEstimate DifficultyEstimate::Of(const std::vector<RunResult>& runs, const std::string& strategy) {
    DifficultyEstimate e;
    e.strategy = strategy;
    e.runs = static_cast<int>(runs.size());
    std::vector<int> left;
    left.reserve(runs.size());
    for (const RunResult& run : runs) {
        e.level = run.level;
        e.timed = e.timed || run.timed;
        e.wins += run.won ? 1 : 0;
        if (run.won) {
            e.wonScores.push_back(run.score);
        }
        // A lost run goes to slot 0 whatever stars it reports, and the clamp keeps the index
        // inside the four slots.
        e.stars[static_cast<size_t>(std::clamp(run.won ? run.stars : 0, 0, 3))] += 1;
        e.failureCount += run.failures.empty() ? 0 : 1;
        left.push_back(run.won ? std::max(0, run.limitLeft) : 0);
        if (!run.won) {
            for (const std::string& goal : run.openGoals) {
                auto it = std::find_if(e.openGoals.begin(), e.openGoals.end(),
                                       [&](const auto& entry) { return entry.first == goal; });
                if (it == e.openGoals.end()) {
                    e.openGoals.emplace_back(goal, 1);
                } else {
                    ++it->second;
                }
            }
        }
    }
    // Won runs rank above lost ones whatever was left; among won runs, more left is better.
    std::vector<std::pair<int, int>> ranked;
    ranked.reserve(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        ranked.emplace_back(runs[i].won ? 1 : 0, left[i]);
    }
    std::sort(ranked.begin(), ranked.end(), std::greater<>());
    for (size_t i = 0; i < ranked.size(); ++i) {
        left[i] = ranked[i].second;
    }
    e.best5MovesLeft = BestLeft(left, 0.05);
    e.best15MovesLeft = BestLeft(left, 0.15);
    // Ties are broken by goal text, so the order, and with it MostOpenGoal, does not depend on
    // which goal was met first.
    std::sort(e.openGoals.begin(), e.openGoals.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    e.winRate = e.runs ? static_cast<double>(e.wins) / e.runs : 0;
    e.interval = Interval::Wilson(e.wins, e.runs);
    return e;
}

std::string DifficultyEstimate::JsonLine() const {
    nlohmann::ordered_json line;
    line["level"] = level;
    line["strategy"] = strategy;
    line["runs"] = runs;
    line["wins"] = wins;
    line["winRate"] = Rounded(winRate, 4);
    line["low"] = Rounded(interval.low, 4);
    line["high"] = Rounded(interval.high, 4);
    line["best5MovesLeft"] = Rounded(best5MovesLeft, 2);
    line["best15MovesLeft"] = Rounded(best15MovesLeft, 2);
    line["timed"] = timed;
    line["stars"] = stars;
    line["mostOpenGoal"] = MostOpenGoal();
    nlohmann::ordered_json open = nlohmann::ordered_json::object();
    for (const auto& [goal, count] : openGoals) {
        open[goal] = count;
    }
    line["openGoalsWhenLost"] = open;
    line["failureCount"] = failureCount;
    line["seconds"] = Rounded(seconds, 3);
    line["done"] = done;
    // Indent -1 keeps the text on one line, and bytes that are not valid UTF-8 are replaced where
    // the default handler would throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

DifficultyEstimate Estimate::Run(const Game::Common::Level& level, const EstimateSettings& settings,
                                 const ProgressHandler& onProgress, const std::function<bool()>& cancelled) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

    const int total = settings.runs > 0 ? settings.runs : std::max(settings.maxRuns, settings.minRuns);
    std::vector<Job> jobs;
    jobs.reserve(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) {
        jobs.push_back({level.id, settings.firstSeed + static_cast<uint64_t>(i)});
    }
    PoolSettings pool;
    // sysconf answers -1 when it cannot tell the core count; the floor of 1 still leaves one
    // worker.
    pool.workers = settings.jobs > 0 ? settings.jobs : static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    pool.strategy = settings.strategy;
    pool.thinkSeconds = settings.thinkSeconds;
    pool.runTimeoutSeconds = settings.runTimeoutSeconds;
    pool.scratchRoot = settings.scratchRoot;
    pool.level = std::make_shared<const Game::Common::Level>(level);

    // Results arrive in any order; only the unbroken run of seeds from the first counts, so the
    // figures never depend on which worker was quicker.
    std::vector<RunResult> results(jobs.size());
    std::vector<char> arrived(jobs.size(), 0);
    size_t prefix = 0;
    int prefixWins = 0;
    size_t stopAt = 0;  // the prefix the stopping rule first held on; 0 while it has not
    bool userCancelled = false;
    double lastProgress = -1;
    const auto summary = [&](size_t count) {
        const std::vector<RunResult> first(results.begin(), results.begin() + static_cast<long>(count));
        DifficultyEstimate e = DifficultyEstimate::Of(first, settings.strategy);
        // Of takes the level from the runs, which leaves 0 when the prefix is empty, so it is set
        // from the level itself.
        e.level = level.id;
        e.seconds = elapsed();
        return e;
    };
    pool.shouldStop = [&] {
        if (cancelled && cancelled()) {
            userCancelled = true;
        }
        return userCancelled || stopAt > 0;
    };
    WorkerPool::Run(jobs, pool, [&](size_t index, const RunResult& result) {
        // Results with a bad index, second results for one seed and results after the decision are
        // dropped; a duplicate would otherwise overwrite a run already counted.
        if (index >= jobs.size() || arrived[index] || stopAt > 0) {
            return;
        }
        results[index] = result;
        arrived[index] = 1;
        // If indexes 0 and 2 are in, prefix waits at 1; when 1 arrives it moves on to 3. The rule
        // is tested at each length in turn, so the loop ends at the first that satisfies it.
        while (prefix < jobs.size() && arrived[prefix] && stopAt == 0) {
            prefixWins += results[prefix].won ? 1 : 0;
            ++prefix;
            const int n = static_cast<int>(prefix);
            // With the default half width of 0.03, a level never won stops at the minimum of 100
            // runs, while one won half the time needs about 1,064.
            if (settings.runs > 0 ? n >= settings.runs
                                  : n >= settings.minRuns &&
                                        Interval::Wilson(prefixWins, n).HalfWidth() <= settings.halfWidth) {
                stopAt = prefix;
            }
        }
        if (onProgress && stopAt == 0 && elapsed() - lastProgress >= settings.progressSeconds) {
            lastProgress = elapsed();
            onProgress(summary(prefix));
        }
    });
    // If the rule never held, the whole prefix is used; results beyond a gap in the seeds are left
    // out.
    DifficultyEstimate e = summary(stopAt > 0 ? stopAt : prefix);
    e.done = !userCancelled;
    if (onProgress) {
        onProgress(e);
    }
    return e;
}

ProportionTest ProportionTest::Of(int winsA, int runsA, int winsB, int runsB) {
    ProportionTest test;
    if (runsA <= 0 || runsB <= 0) {
        return test;
    }
    const double pa = static_cast<double>(winsA) / runsA;
    const double pb = static_cast<double>(winsB) / runsB;
    test.difference = pb - pa;
    // The error is worked out as if both sides shared one rate. 50 of 100 against 65 of 100 gives
    // a pooled 0.575, an error near 0.070 and z near 2.15, which passes 1.96; 60 of 100 gives
    // about 1.42 and does not.
    const double pooled = static_cast<double>(winsA + winsB) / (runsA + runsB);
    const double se = std::sqrt(pooled * (1 - pooled) * (1.0 / runsA + 1.0 / runsB));
    // The error is 0 when both sides won all or none of their runs; z then stays 0 and nothing is
    // significant.
    if (se > 0) {
        test.z = test.difference / se;
    }
    test.significant = std::fabs(test.z) > Z95;
    return test;
}

}  // namespace Fondant::Bot
