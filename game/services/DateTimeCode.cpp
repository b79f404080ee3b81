/*
 * Converts between the stored code, wall-clock ticks and system_clock moments. ToTimePoint goes
 * through WallTicks first, so the range check comes before any conversion, and both take the
 * device's offset from LocalOffsetSeconds. Bits are handled as unsigned values because the local
 * kind occupies the sign bit, which makes local codes negative numbers.
 */
#include "DateTimeCode.h"

#include <ctime>
#include <limits>

#include "core/Errors.h"

namespace {
// TickBits masks the tick field; TickRange is one more, the amount by which a negative count
// wraps.
constexpr std::uint64_t TickBits = (std::uint64_t{1} << 62) - 1;
constexpr std::int64_t TickRange = std::int64_t{1} << 62;

// Rounds down where C++ division rounds toward zero: -1 / 10'000'000 gives -1 and not 0, so a tick
// before 1970 belongs to the second before it.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

std::int64_t OffsetTicksAtUtc(std::int64_t utcTicks) {
    const std::int64_t unixSeconds =
        FloorDiv(utcTicks - DateTimeCode::UnixEpochTicks, DateTimeCode::TicksPerSecond);
    return DateTimeCode::LocalOffsetSeconds(unixSeconds) * DateTimeCode::TicksPerSecond;
}

[[noreturn]] void OutOfRange() {
    throw Fondant::Core::ArgumentError("Date-time code out of range");
}

// The spaces a stored number may stand between, as the C library reads numbers.
bool IsAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
}  // namespace

DateTimeCode::Kind DateTimeCode::KindOf(std::int64_t code) {
    const auto bits = static_cast<std::uint64_t>(code) >> 62;
    // Both top bits set marks a local time that was ambiguous at a daylight-saving change: still local.
    return bits >= 2 ? Kind::Local : static_cast<Kind>(bits);
}

std::int64_t DateTimeCode::WallTicks(std::int64_t code) {
    std::int64_t ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(code) & TickBits);
    if (KindOf(code) == Kind::Local) {
        // UTC ticks just below zero (a local time shortly after 0001-01-01 east of Greenwich) wrap
        // into the top day of the tick field.
        if (ticks > TickRange - TicksPerDay) {
            ticks -= TickRange;
        }
        ticks += OffsetTicksAtUtc(ticks);
    }
    // Checked after the offset is added, so a local code near either end of the range can pass in
    // one time zone and throw in another.
    if (ticks < 0 || ticks > MaxTicks) {
        OutOfRange();
    }
    return ticks;
}

std::int64_t DateTimeCode::FromTimePoint(std::chrono::system_clock::time_point time) {
    const auto sinceEpoch =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
            time.time_since_epoch());
    const std::int64_t utcTicks = sinceEpoch.count() + UnixEpochTicks;
    if (utcTicks < 0 || utcTicks > MaxTicks) {
        OutOfRange();
    }
    // The checked count fits in 62 bits, so the kind can be set above it without changing it.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(utcTicks) |
                                     (static_cast<std::uint64_t>(Kind::Local) << 62));
}

std::chrono::system_clock::time_point DateTimeCode::ToTimePoint(std::int64_t code) {
    const std::int64_t wall = WallTicks(code);
    std::int64_t utcTicks = wall;
    switch (KindOf(code)) {
        case Kind::Utc:
            break;
        case Kind::Local:
            // The field already holds UTC ticks; for this kind the wall time served as the range
            // check.
            utcTicks = static_cast<std::int64_t>(static_cast<std::uint64_t>(code) & TickBits);
            if (utcTicks > TickRange - TicksPerDay) {
                utcTicks -= TickRange;
            }
            break;
        case Kind::Unspecified: {
            // Wall time to UTC: the offset at a first guess, then at the corrected moment.
            const std::int64_t guess = wall - OffsetTicksAtUtc(wall);
            utcTicks = wall - OffsetTicksAtUtc(guess);
            break;
        }
    }
    const std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>> sinceEpoch(utcTicks -
                                                                                    UnixEpochTicks);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}

std::optional<std::int64_t> DateTimeCode::ParseDecimal(std::string_view text) {
    size_t i = 0;
    size_t end = text.size();
    while (i < end && IsAsciiSpace(text[i])) {
        ++i;
    }
    while (end > i && IsAsciiSpace(text[end - 1])) {
        --end;
    }
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == end) {
        return std::nullopt;
    }
    // Accumulate as a negative number so that the smallest value fits.
    std::int64_t value = 0;
    constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();
    for (; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int digit = c - '0';
        // Tests for overflow before the step is taken: after -922337203685477580 a digit 8 still
        // fits and a 9 does not.
        if (value < (Min + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        // 9223372036854775808 without a minus sign is one too large, and negating the smallest
        // value would overflow.
        if (value == Min) {
            return std::nullopt;
        }
        value = -value;
    }
    return value;
}

std::int64_t DateTimeCode::LocalOffsetSeconds(std::int64_t unixSeconds) {
    const auto t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr) {
        // A time the C library cannot convert is treated as UTC.
        return 0;
    }
    return local.tm_gmtoff;
}
