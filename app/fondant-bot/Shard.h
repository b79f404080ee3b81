#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "LevelSummary.h"

namespace Fondant::Bot {

// One share of a sweep, "K/N": the K-th of N equal slices of the sweep's runs, taken in order
// (level by level, seed by seed), so a shard plays whole levels where it can and a level cut
// between two shards keeps each part's seeds together. Every shard prints the usual JSON
// lines for its part; Merge adds up the lines of all shards into the sweep's own.
struct Shard {
    int index = 1;  // K, from 1
    int count = 1;  // N

    // "3/8"; false for anything else, or K outside 1..N.
    static bool Parse(const std::string& text, Shard& shard);

    // The runs [first, last) of `total` that this shard plays.
    std::pair<size_t, size_t> Range(size_t total) const;

    // The lines of all shards, read from the named sources, as one summary per level in level
    // order. Throws std::runtime_error naming the source and line of any bad line, and when the
    // lines cannot be one sweep: other strategies, a seed twice, levels with other seeds.
    struct Source {
        std::string name;
        std::vector<std::string> lines;
    };
    static std::vector<LevelSummary> Merge(const std::vector<Source>& sources);
};

}  // namespace Fondant::Bot
