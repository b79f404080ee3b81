/*
 * Keeps one process-wide generator state and derives integers and floats from it. Seeding expands
 * one 64-bit number into the four state words, and each draw, whatever its type, advances that
 * shared state by one step, so the order of calls decides the values.
 */
#include "Random.h"

namespace Lumo {

namespace {
// xoshiro256** seeded through splitmix64: fast, and the same sequence on every platform.
struct Generator {
    uint64_t s[4];
    uint64_t seed;
};
// The state must not be all zero: xoshiro would then return zero forever.
Generator gRandom = {{0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull}, 0};

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
    gRandom.seed = seed;
    uint64_t x = seed;
    for (auto& word : gRandom.s) {
        word = SplitMix(x);
    }
}

uint64_t Random::CurrentSeed() { return gRandom.seed; }

uint64_t Random::Next() {
    uint64_t* s = gRandom.s;
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Widened before subtracting, as the distance between two ints can exceed an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-shift; the bias is negligible for the spans a game uses.
    const unsigned __int128 m = static_cast<unsigned __int128>(Next()) * span;
    // The high half is draw * span / 2^64, so it stays below span: for Range(3, 7) a draw of 2^63
    // gives 2, and the result is 5.
    return minInclusive + static_cast<int>(static_cast<uint64_t>(m >> 64));
}

// A float holds 24 bits exactly, so the largest result is 16777215/16777216 and cannot round up to
// 1.
float Random::Value() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace Lumo
