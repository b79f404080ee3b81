#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The signed 64-bit date-time code stored as decimal text under "next_life_time": the low 62 bits
// count 100-nanosecond ticks since 0001-01-01 00:00, the top two bits give the kind. A local code
// carries the ticks of the matching UTC moment, so it survives a change of time zone.
class DateTimeCode {
public:
    enum class Kind { Unspecified = 0, Utc = 1, Local = 2 };

    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;
    // 9999-12-31 23:59:59.9999999, the last representable tick.
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
    // Ticks from 0001-01-01 to 1970-01-01.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    static Kind KindOf(std::int64_t code);
    // The wall-clock ticks the code stands for (local ticks for a local code). Throws
    // Fondant::Core::ArgumentError when they fall outside 0 .. MaxTicks.
    static std::int64_t WallTicks(std::int64_t code);
    // Throws Fondant::Core::ArgumentError when the code names no representable date and time.
    static void Validate(std::int64_t code) { (void)WallTicks(code); }

    // A local code for the moment `time`.
    static std::int64_t FromTimePoint(std::chrono::system_clock::time_point time);
    // The moment a code stands for; an unspecified code is read as local time. Throws like Validate.
    static std::chrono::system_clock::time_point ToTimePoint(std::int64_t code);

    // Decimal text (optional sign, surrounding blanks allowed) to a signed 64-bit number.
    static std::optional<std::int64_t> ParseDecimal(std::string_view text);
    static std::string ToDecimal(std::int64_t code) { return std::to_string(code); }

    // Seconds east of UTC of the device's time zone at the given Unix time.
    static std::int64_t LocalOffsetSeconds(std::int64_t unixSeconds);
};
