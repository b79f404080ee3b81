/*
 * Splits a sweep's runs into contiguous slices and joins the slices' result lines again. Parsing
 * yields a slice number within its count, and the range calculation turns it into run positions.
 * Merging uses that same calculation to tell which shards should have produced lines. It first
 * checks that each line belongs to the same sweep, then adds up the parts per level, and last
 * compares the levels with each other, so missing seeds raise an error instead of giving a partial
 * table.
 */
#include "Shard.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <stdexcept>

namespace Fondant::Bot {

namespace {

// The whole text must be consumed: "3x", " 3" and "+3" all fail, since from_chars skips no spaces
// and takes no plus sign.
bool ParseNumber(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

// Works on a local copy, so the caller's shard is unchanged when the text is refused.
bool Shard::Parse(const std::string& text, Shard& shard) {
    const size_t slash = text.find('/');
    Shard parsed;
    if (slash == std::string::npos || !ParseNumber(text.substr(0, slash), parsed.index) ||
        !ParseNumber(text.substr(slash + 1), parsed.count) || parsed.count < 1 || parsed.count > 1000000 ||
        parsed.index < 1 || parsed.index > parsed.count) {
        return false;
    }
    shard = parsed;
    return true;
}

// Neighbors share a cut, so the slices have no gap or overlap and the last one ends at total. 10
// runs in 3 shards are cut at 0, 3, 6 and 10, giving 3, 3 and 4 runs.
std::pair<size_t, size_t> Shard::Range(size_t total) const {
    // Widened, so that total * N cannot overflow for any sweep that fits in memory.
    const auto cut = [&](int k) {
        return static_cast<size_t>(static_cast<unsigned __int128>(total) * static_cast<unsigned>(k) /
                                   static_cast<unsigned>(count));
    };
    return {cut(index - 1), cut(index)};
}

std::vector<LevelSummary> Shard::Merge(const std::vector<Source>& sources) {
    std::map<int, LevelSummary> levels;
    // The shards seen, and the sweep they say they belong to: {N, sweep runs}.
    std::vector<bool> seen;
    std::array<uint64_t, 2> sweep{};
    for (const Source& source : sources) {
        for (size_t i = 0; i < source.lines.size(); ++i) {
            const std::string& line = source.lines[i];
            if (line.find_first_not_of(" \t\r") == std::string::npos) {
                continue;
            }
            try {
                LevelSummary part = LevelSummary::FromJsonLine(line);
                const std::array<uint64_t, 2> from = {part.shard[1], part.shard[2]};
                // The first result line decides which sweep the others must match. The extra
                // element lets K, which counts from 1, be used as the index directly.
                if (levels.empty()) {
                    sweep = from;
                    seen.assign(sweep[0] + 1, false);
                } else if (from != sweep) {
                    throw std::runtime_error(from[0] == 0 || sweep[0] == 0
                                                 ? "a line of a whole sweep among lines of shards"
                                                 : "a line of a sweep of " + std::to_string(from[1]) +
                                                       " runs in " + std::to_string(from[0]) +
                                                       " shards among lines of one of " +
                                                       std::to_string(sweep[1]) + " runs in " +
                                                       std::to_string(sweep[0]) + " shards");
                }
                // A shard count of 0 marks a line from an undivided sweep, which has no shard to
                // tick off.
                if (sweep[0] > 0) {
                    seen[part.shard[0]] = true;
                }
                // Cleared before the part is stored or added, so a level's total does not keep the
                // mark of the shard that came first.
                part.shard = {};
                auto [it, added] = levels.try_emplace(part.level, part);
                if (!added) {
                    it->second.Merge(part);
                }
            } catch (const std::runtime_error& error) {
                // Puts the source name and the line number, counted from 1, before errors from
                // parsing, the sweep check and the adding alike.
                throw std::runtime_error(source.name + ":" + std::to_string(i + 1) + ": " + error.what());
            }
        }
    }
    if (levels.empty()) {
        throw std::runtime_error("no result lines to merge");
    }
    // Every shard that has runs to play prints at least one line.
    for (uint64_t k = 1; k <= sweep[0]; ++k) {
        const Shard share{static_cast<int>(k), static_cast<int>(sweep[0])};
        const auto [first, end] = share.Range(sweep[1]);
        // With more shards than runs some slices are empty: 2 runs in 3 shards are cut at 0, 0, 1
        // and 2, so silence from shard 1 is no error.
        if (first < end && !seen[k]) {
            throw std::runtime_error("no lines of shard " + std::to_string(k) + "/" +
                                     std::to_string(sweep[0]) + "; is a shard missing?");
        }
    }
    // The map is keyed by level, so the summaries come out in ascending level order whatever the
    // order of the sources.
    std::vector<LevelSummary> merged;
    for (auto& [level, summary] : levels) {
        merged.push_back(std::move(summary));
    }
    // One sweep plays every level with the same seeds; a level with fewer means a shard is
    // missing (or its run was cut short), and a table from it would mislead.
    const LevelSummary& first = merged.front();
    for (const LevelSummary& s : merged) {
        if (s.strategy != first.strategy || s.thinkSeconds != first.thinkSeconds) {
            throw std::runtime_error("level " + std::to_string(s.level) +
                                     " was played with other settings than level " +
                                     std::to_string(first.level) + "; merge the lines of one sweep");
        }
        // Equal first and last seeds do not reveal a hole in the middle, so the count is checked
        // too: seeds 1 to 100 with only 60 runs are refused.
        if (s.firstSeed != first.firstSeed || s.lastSeed != first.lastSeed ||
            s.lastSeed - s.firstSeed + 1 != static_cast<uint64_t>(s.runs)) {
            throw std::runtime_error(
                "level " + std::to_string(s.level) + " has " + std::to_string(s.runs) + " runs with seeds " +
                std::to_string(s.firstSeed) + " to " + std::to_string(s.lastSeed) + " but level " +
                std::to_string(first.level) + " has seeds " + std::to_string(first.firstSeed) + " to " +
                std::to_string(first.lastSeed) + "; is a shard missing?");
        }
    }
    return merged;
}

}  // namespace Fondant::Bot
