// The mixer's limiter: loud mixes come out under the ceiling, shaped as they went in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/backends/sdl/SdlAudio.h"

namespace {

float Peak(const std::vector<float>& s) {
    float peak = 0;
    for (float v : s) {
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

TEST(AudioLimiterTest, LoudMixesStayUnderTheCeilingAndQuietOnesPassUntouched) {
    Lumo::AudioLimiter limiter;
    // Sixteen voices at full scale in step: far past what a sample can hold.
    std::vector<float> loud(512);
    for (size_t i = 0; i < loud.size(); ++i) {
        loud[i] = 16.0f * std::sin(static_cast<float>(i) * 0.05f);
    }
    const std::vector<float> before = loud;
    limiter.Apply(loud.data(), loud.size());
    EXPECT_LE(Peak(loud), Lumo::AudioLimiter::Ceiling + 1e-6f);
    // Turned down as a whole, not flattened: the ratio between samples is kept.
    EXPECT_NEAR(loud[10] / loud[20], before[10] / before[20], 1e-5f);

    // The next quiet buffer comes back up gently, never jumping past what it needs.
    std::vector<float> quiet(512, 0.3f);
    limiter.Apply(quiet.data(), quiet.size());
    EXPECT_LT(quiet[0], 0.3f);
    for (int i = 0; i < 40; ++i) {
        std::fill(quiet.begin(), quiet.end(), 0.3f);
        limiter.Apply(quiet.data(), quiet.size());
    }
    EXPECT_FLOAT_EQ(quiet[0], 0.3f);
}

}  // namespace
