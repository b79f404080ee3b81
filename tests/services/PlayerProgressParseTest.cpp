/*
 * Feeds single-fault documents to PlayerProgress::Parse and checks that each is kept byte for byte
 * or refused with the expected error, then tests the date codes that refill deadlines are stored
 * in. The helpers start from one valid document and change a single member, so a refusal can be
 * traced to that member. Cases lists the inputs, and one parameterised test runs them all and
 * branches on the expected outcome. The date tests call DateTimeCode directly; those that depend
 * on local time set the process time zone for the length of a scope.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "core/Errors.h"
#include "services/DateTimeCode.h"

namespace {

// JsonError stands for text refused while it is read, including a top level that is no object;
// DataError for readable text with wrong contents; ArgumentError for a deadline that is a number
// but lies outside the calendar.
enum class Outcome { Accepted, JsonError, DataError, ArgumentError };

struct ParseCase {
    const char* name;
    std::string json;
    Outcome outcome;
    // Compared for DataError alone; the other outcomes leave it empty.
    const char* message = "";
};

// A valid document with one member replaced (or removed when `value` is empty).
std::string With(const std::string& member, const std::string& value) {
    PlayerProgress::Document doc = PlayerProgress::Document::parse(
        R"({"version":1,"walletSavedAt":1700000000000,"played":true,)"
        R"("values":{"num_coins":10,"num_lives":3,"level_stars_1":2},"processed":{"tx-1":"corr-1"}})");
    PlayerProgress::Document* parent = &doc;
    std::string key = member;
    // A dot names a member one level down: "values.num_coins" replaces num_coins inside values.
    // Without a dot the member belongs to the document itself.
    if (const auto dot = member.find('.'); dot != std::string::npos) {
        parent = &doc[member.substr(0, dot)];
        key = member.substr(dot + 1);
    }
    // Empty text means removal, so a case that wants an empty JSON string has to pass the two
    // quotes.
    if (value.empty()) {
        parent->erase(key);
    } else {
        (*parent)[key] = PlayerProgress::Document::parse(value);
    }
    // The compact dump is also what the accepted cases expect back from Parse, so the input must
    // already be in that form.
    return doc.dump();
}

// An extra member holding `depth` nested objects: {"a":{"a":...{}}}.
std::string Nested(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) {
        text += "{\"a\":";
    }
    // Nested(2) gives {"a":{"a":{}}}: two opened objects, the empty one in the middle, then two
    // closing braces.
    return text + "{}" + std::string(depth, '}');
}

// A ledger of `entries` credits, then `repeated` once more when given, as text: the library's
// own reader would fold the repeat away.
std::string Ledger(int entries, const char* repeated = nullptr) {
    std::string text = "{";
    for (int i = 0; i < entries; ++i) {
        text += (i ? ",\"tx-" : "\"tx-") + std::to_string(i) + "\":\"c\"";
    }
    if (repeated) {
        // Ledger(2, "tx-0") gives {"tx-0":"c","tx-1":"c","tx-0":"c"}. The repeat comes last, so
        // finding it means remembering the names that came before.
        text += ",\"" + std::string(repeated) + "\":\"c\"";
    }
    return text + "}";
}

// Splices the ledger in as text. Passing it through With would parse it first and lose a repeated
// name before the test begins.
std::string WithLedger(const std::string& ledger) {
    std::string text = With("processed", "{}");
    const std::string empty = "\"processed\":{}";
    return text.replace(text.find(empty), empty.size(), "\"processed\":" + ledger);
}

// Quoted, because the result is parsed as JSON and a deadline must be a string there.
std::string LocalNowCode() {
    return "\"" + std::to_string(DateTimeCode::FromTimePoint(std::chrono::system_clock::now())) + "\"";
}

// Places the kind in the two top bits (01 for UTC) and the ticks in the 62 below. The ticks must
// not be negative, or their sign bits would overwrite the kind.
std::string UtcCode(std::int64_t ticks) {
    return "\"" +
           std::to_string(
               static_cast<std::int64_t>((std::uint64_t{1} << 62) | static_cast<std::uint64_t>(ticks))) +
           "\"";
}

// The texts are compared exactly, so rewording a message in Parse means changing it here too.
const char* const Structure = "Invalid progress structure";
const char* const Value = "Invalid progress value";
const char* const Deadline = "Invalid refill deadline";
const char* const History = "Invalid transaction history";

// Grouped by outcome: accepted documents, text that cannot be read, wrong structure, bad counters,
// bad deadlines and bad ledgers. Limits come in pairs; the wallet time 9223372036854775806 passes
// and 9223372036854775807 does not.
std::vector<ParseCase> Cases() {
    return {
        {"full document", With("extra", R"({"kept":[1,2]})"), Outcome::Accepted},
        {"largest wallet time", With("walletSavedAt", "9223372036854775806"), Outcome::Accepted},
        {"largest counter", With("values.num_coins", "2147483647"), Outcome::Accepted},
        {"deadline now", With("values.next_life_time", LocalNowCode()), Outcome::Accepted},
        {"deadline with sign and blanks", With("values.next_life_time", R"(" +5 ")"), Outcome::Accepted},
        {"last UTC tick", With("values.next_life_time", UtcCode(DateTimeCode::MaxTicks)), Outcome::Accepted},
        {"empty ledger", With("processed", "{}"), Outcome::Accepted},

        {"extra member nested deep", With("extra", Nested(500)), Outcome::Accepted},

        {"array", "[]", Outcome::JsonError},
        // Writing recurses per level: deeper than anything real is refused, not kept to crash later.
        {"extra member nested too deep", With("extra", Nested(600)), Outcome::JsonError},
        // The parser alone stops at the NUL and sees a valid document.
        {"text after a NUL", With("extra", "1") + std::string("\0{\"b\":", 6), Outcome::JsonError},
        {"not JSON", "{\"version\":", Outcome::JsonError},
        {"text", "\"hello\"", Outcome::JsonError},
        {"invalid UTF-8", With("values", R"({"num_coins":1,"num_lives":1})").replace(1, 0, "\"\xff\":0,"),
         Outcome::JsonError},
        {"repeated member", R"({"version":1,"version":1})", Outcome::JsonError},
        // A long ledger is checked name by name, whatever its length.
        {"long ledger", WithLedger(Ledger(5000)), Outcome::Accepted},
        {"long ledger repeating its first credit", WithLedger(Ledger(5000, "tx-0")), Outcome::JsonError},
        {"long ledger repeating a middle credit", WithLedger(Ledger(5000, "tx-2817")), Outcome::JsonError},
        {"long ledger repeating its last credit", WithLedger(Ledger(5000, "tx-4999")), Outcome::JsonError},
        {"ledger names again in another object", With("extra", Ledger(40)), Outcome::Accepted},
        {"repeated counter",
         R"({"version":1,"walletSavedAt":0,"played":true,"values":{"num_coins":1,"num_lives":1,"num_coins":900},)"
         R"("processed":{}})",
         Outcome::JsonError},

        {"version 2", With("version", "2"), Outcome::DataError, Structure},
        {"version as text", With("version", "\"1\""), Outcome::DataError, Structure},
        {"version as fraction", With("version", "1.0"), Outcome::DataError, Structure},
        {"no version", With("version", ""), Outcome::DataError, Structure},
        {"negative wallet time", With("walletSavedAt", "-1"), Outcome::DataError, Structure},
        {"wallet time at the limit", With("walletSavedAt", "9223372036854775807"), Outcome::DataError,
         Structure},
        {"wallet time beyond 64 bits", With("walletSavedAt", "18446744073709551616"), Outcome::DataError,
         Structure},
        {"wallet time as fraction", With("walletSavedAt", "1.5"), Outcome::DataError, Structure},
        {"played as number", With("played", "1"), Outcome::DataError, Structure},
        {"values as array", With("values", "[]"), Outcome::DataError, Structure},
        {"no ledger", With("processed", ""), Outcome::DataError, Structure},
        {"ledger as array", With("processed", "[]"), Outcome::DataError, Structure},
        {"no lives", With("values.num_lives", ""), Outcome::DataError, Structure},
        {"no coins", With("values.num_coins", ""), Outcome::DataError, Structure},

        {"negative counter", With("values.level_stars_1", "-1"), Outcome::DataError, Value},
        {"fractional counter", With("values.num_lives", "1.5"), Outcome::DataError, Value},
        {"counter beyond 32 bits", With("values.num_coins", "3000000000"), Outcome::DataError, Value},
        {"counter as text", With("values.num_coins", "\"5\""), Outcome::DataError, Value},
        {"null counter", With("values.next_level", "null"), Outcome::DataError, Value},

        {"deadline as number", With("values.next_life_time", "638000000000000000"), Outcome::DataError,
         Deadline},
        {"deadline not a number", With("values.next_life_time", "\"soon\""), Outcome::DataError, Deadline},
        {"deadline empty", With("values.next_life_time", "\"\""), Outcome::DataError, Deadline},
        {"deadline beyond 64 bits", With("values.next_life_time", "\"9223372036854775808\""),
         Outcome::DataError, Deadline},
        {"deadline after year 9999", With("values.next_life_time", UtcCode(DateTimeCode::MaxTicks + 1)),
         Outcome::ArgumentError},
        {"unspecified deadline after year 9999",
         With("values.next_life_time", "\"" + std::to_string(DateTimeCode::MaxTicks + 1) + "\""),
         Outcome::ArgumentError},

        {"ledger value a number", With("processed", R"({"tx-1":5})"), Outcome::DataError, History},
        {"ledger value null", With("processed", R"({"tx-1":null})"), Outcome::DataError, History},
        {"ledger name empty", With("processed", R"({"":"c"})"), Outcome::DataError, History},
        {"ledger name blank", With("processed", R"({" \t":"c"})"), Outcome::DataError, History},
        {"ledger name no-break space", With("processed", "{\"\\u00a0\\u3000\":\"c\"}"), Outcome::DataError,
         History},
    };
}

// Joins the shared progress fixture with a parameter, so each case runs as a test of its own with
// a fresh setup.
class ParseTest : public ProgressTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseTest, AcceptsOrRejectsWithItsMessage) {
    const ParseCase& c = GetParam();
    switch (c.outcome) {
        case Outcome::Accepted: {
            const auto doc = PlayerProgress::Parse(c.json);
            // Comparing text rather than values also catches reordered members and rewritten
            // numbers.
            EXPECT_EQ(doc.dump(), c.json) << "the document comes back as it was, member order included";
            break;
        }
        case Outcome::JsonError:
            EXPECT_THROW(PlayerProgress::Parse(c.json), Fondant::Core::JsonError);
            break;
        case Outcome::ArgumentError:
            EXPECT_THROW(PlayerProgress::Parse(c.json), Fondant::Core::ArgumentError);
            break;
        case Outcome::DataError:
            try {
                PlayerProgress::Parse(c.json);
                // Reached when Parse returns normally; without it a wrongly accepted document
                // would pass. An exception of another type leaves the handler unmatched and fails
                // the test as well.
                ADD_FAILURE() << "accepted " << c.json;
            } catch (const Fondant::Core::DataError& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, ParseTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                             // GoogleTest allows letters, digits and underscores in these names,
                             // so "not JSON" becomes not_JSON. Two case names that differ only in
                             // punctuation would collide.
                             std::string name;
                             for (const char ch : std::string(info.param.name)) {
                                 // The cast matters because isalnum is undefined for negative
                                 // values, which a plain char can hold.
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

TEST_F(ProgressTest, EmptyObjectParsesToTheConfiguredEmptyDocument) {
    // Bind comes first because it reads the game configuration, where the 120 coins and 5 lives of
    // an empty document come from.
    PlayerProgress::Bind("alice");
    const std::string expected = R"({"version":1,"walletSavedAt":0,"played":false,"values":{"num_coins":120,)"
                                 R"("num_lives":5},"processed":{}})";
    EXPECT_EQ(PlayerProgress::Empty().dump(), expected);
    EXPECT_EQ(PlayerProgress::Parse(" { } ").dump(), expected);
}

// Local codes carry UTC ticks; the zone decides whether the wall time is still representable.
class LocalZone {
public:
    explicit LocalZone(const char* zone) {
        // Copied into a string, since the pointer from getenv may no longer be valid once setenv
        // has run.
        if (const char* tz = std::getenv("TZ")) {
            previous = tz;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone() {
        // A variable that was not set before is removed again, not set to empty text. The last
        // tzset makes the C library notice the change.
        if (previous) {
            ::setenv("TZ", previous->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> previous;
};

// Keeps the low 62 bits of the ticks and sets the top two to 10, the local kind. The mask lets
// negative ticks through as a 62-bit two's complement field, which the case an hour before year 1
// needs.
std::int64_t LocalCode(std::int64_t utcTicks) {
    const auto field = static_cast<std::uint64_t>(utcTicks) & ((std::uint64_t{1} << 62) - 1);
    return static_cast<std::int64_t>(field | (std::uint64_t{2} << 62));
}

TEST(DateTimeCodeTest, LocalCodesAreCheckedInTheDeviceZone) {
    constexpr std::int64_t Hour = 3600 * DateTimeCode::TicksPerSecond;
    {
        LocalZone east("XYZ-2");  // two hours east of UTC
        // In UTC this is the last tick allowed, but two hours further east the wall clock has
        // passed the end of year 9999.
        EXPECT_THROW(DateTimeCode::Validate(LocalCode(DateTimeCode::MaxTicks)), Fondant::Core::ArgumentError);
        // Two hours earlier the local wall time is exactly MaxTicks, the last value that fits.
        EXPECT_NO_THROW(DateTimeCode::Validate(LocalCode(DateTimeCode::MaxTicks - 2 * Hour)));
        // A moment an hour before year 1 in UTC is one hour into year 1 here.
        EXPECT_EQ(DateTimeCode::WallTicks(LocalCode(-Hour)), Hour);
    }
    {
        // POSIX zone text counts hours west of UTC, so +1 lies one hour behind.
        LocalZone west("XYZ+1");
        // Tick 0 in UTC would be an hour before year 1 on this wall clock; one hour later, below,
        // it is exactly 0.
        EXPECT_THROW(DateTimeCode::Validate(LocalCode(0)), Fondant::Core::ArgumentError);
        EXPECT_EQ(DateTimeCode::WallTicks(LocalCode(Hour)), 0);
    }
}

TEST(DateTimeCodeTest, TimePointsSurviveTheCode) {
    // A fixed offset without daylight saving, so a wall time stands for one moment and can be
    // turned back without doubt.
    LocalZone zone("XYZ-3");
    // Cut to whole seconds so the comparison does not depend on how finely the system clock
    // counts.
    const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::int64_t code = DateTimeCode::FromTimePoint(now);
    EXPECT_LT(code, 0) << "a local code has the top bit set";
    EXPECT_EQ(DateTimeCode::KindOf(code), DateTimeCode::Kind::Local);
    EXPECT_EQ(DateTimeCode::ToTimePoint(code), now);
    EXPECT_EQ(DateTimeCode::ParseDecimal(DateTimeCode::ToDecimal(code)), code);
    // The same wall time written without a kind means local time.
    const std::int64_t unspecified = DateTimeCode::WallTicks(code);
    EXPECT_EQ(DateTimeCode::ToTimePoint(unspecified), now);
}

TEST(DateTimeCodeTest, DecimalText) {
    // Both ends of the 64-bit range must be read exactly; one step beyond either end is refused
    // below, not clamped.
    EXPECT_EQ(DateTimeCode::ParseDecimal("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(DateTimeCode::ParseDecimal("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    // Blanks around the number are allowed, a tab included, but a blank between digits is not.
    EXPECT_EQ(DateTimeCode::ParseDecimal("\t42 "), 42);
    for (const char* bad :
         {"", " ", "-", "+", "1 2", "0x10", "1e5", "9223372036854775808", "-9223372036854775809"}) {
        EXPECT_EQ(DateTimeCode::ParseDecimal(bad), std::nullopt) << bad;
    }
}

}  // namespace
