/*
 * Keeps one status line current on a terminal stream: an update measures the time since
 * construction, builds the text and writes it over the previous line. Rate and time left come from
 * the run counts alone; the level counts are only shown. The drawn flag ties updates, wiping and
 * destruction together, so a line is wiped only if one was written.
 */
#include "Progress.h"

#include <cmath>

namespace Fondant::Bot {

namespace {

// Rounds before splitting, so 59.6 gives "1:00" and not "0:60"; 3725 gives "1:02:05".
std::string Duration(double seconds) {
    const long long total = std::llround(seconds);
    char text[32];
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    }
    return text;
}

}  // namespace

Progress::Progress(std::FILE* terminal, size_t levels, size_t runs)
    : out(terminal), levelsTotal(levels), runsTotal(runs), start(Clock::now()), lastDrawn(start) {}

Progress::~Progress() {
    Clear();
}

std::string Progress::Text(size_t levelsDone, size_t levelsTotal, size_t runsDone, size_t runsTotal,
                           double elapsedSeconds) {
    std::string text = "levels " + std::to_string(levelsDone) + "/" + std::to_string(levelsTotal) +
                       " · runs " + std::to_string(runsDone) + "/" + std::to_string(runsTotal);
    if (runsDone == 0 || elapsedSeconds <= 0) {
        return text + " · starting";
    }
    const double rate = static_cast<double>(runsDone) / elapsedSeconds;
    char speed[32];
    std::snprintf(speed, sizeof speed, "%.1f", rate);
    // The min keeps the unsigned subtraction from wrapping if more runs are done than planned. 100
    // of 400 runs in 50 s give a rate of 2.0 and 150 s left, shown as "2:30".
    const double left = static_cast<double>(runsTotal - std::min(runsDone, runsTotal)) / rate;
    return text + " · " + speed + " runs/s · " + Duration(left) + " left";
}

void Progress::Update(size_t levelsDone, size_t runsDone) {
    if (!out) {
        return;
    }
    const auto now = Clock::now();
    // A few redraws a second are enough to read and cost nothing beside the runs.
    if (drawn && now - lastDrawn < std::chrono::milliseconds(200) && runsDone < runsTotal) {
        return;
    }
    lastDrawn = now;
    drawn = true;
    const double elapsed = std::chrono::duration<double>(now - start).count();
    // \r and "erase to end of line": the line is redrawn where it stands.
    std::fprintf(out, "\r%s\033[K", Text(levelsDone, levelsTotal, runsDone, runsTotal, elapsed).c_str());
    std::fflush(out);
}

void Progress::Clear() {
    if (out && drawn) {
        std::fputs("\r\033[K", out);
        std::fflush(out);
    }
    drawn = false;
}

}  // namespace Fondant::Bot
