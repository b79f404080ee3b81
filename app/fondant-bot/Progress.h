#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace Fondant::Bot {

// The one-line "how far has the sweep got" on a terminal, redrawn in place a few times a
// second and wiped when the sweep ends, so that it never mixes with the results.
class Progress {
public:
    Progress(std::FILE* terminal, size_t levelsTotal, size_t runsTotal);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Update(size_t levelsDone, size_t runsDone);
    // Wipes the line (before a result line is printed, and at the end); the next Update redraws it.
    void Clear();

    // "levels 3/30 · runs 412/6000 · 85.3 runs/s · 1:05 left"
    static std::string Text(size_t levelsDone, size_t levelsTotal, size_t runsDone, size_t runsTotal,
                            double elapsedSeconds);

private:
    using Clock = std::chrono::steady_clock;
    std::FILE* out;
    size_t levelsTotal;
    size_t runsTotal;
    Clock::time_point start;
    Clock::time_point lastDrawn;
    bool drawn = false;
};

}  // namespace Fondant::Bot
