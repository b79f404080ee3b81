/*
 * Pins down the JSON layer at its edges: broken text, repeated members, numbers a double would
 * alter, and absent or mistyped members. The lenient JsonNode::Parse turns bad text into an empty
 * object, while ParseStrict throws a JsonParseError that carries the kind of failure. The lookup
 * helpers take node pointers and accept null, so one lookup can feed the next without a check
 * between them. JsonDocument adds the original spelling of numbers to that tree, and
 * PurchaseResult shows both at work: defaults for unusable fields and unrounded keys. Each test
 * builds its own values, so the order in which they run does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "sdk/Json.h"
#include "sdk/PurchaseResult.h"
#include "sdk/json/JsonNode.h"

using OstrelSDK::Json;
using OstrelSDK::JsonNode;
using OstrelSDK::JsonParseError;
using OstrelSDK::JsonValue;
using OstrelSDK::PurchaseResult;

namespace {

// A caller of Parse cannot tell failed text from a real "{}", since both give an object with no
// members. Code that has to know the difference needs ParseStrict.
TEST(JsonNodeTest, ParseNeverFailsAndGivesAnEmptyObjectForBadText) {
    const std::vector<std::string> bad = {
        "",
        "   \n\t",
        "{",
        "nul",
        "[1,",
        R"({"a":})",
        R"({"a":1}})",
        "{'a':1}",
        "\xff\xfe",
        std::string(100000, '['),                         // nesting far beyond anything real
        std::string(2000, '[') + std::string(2000, ']'),  // well formed, but too deep to write back
        std::string("{\"a\":1}\0{\"b\":", 13),            // the library alone would stop at the NUL
        "[1e400]",
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text.substr(0, 20));
        const JsonValue value = JsonNode::Parse(text);
        EXPECT_TRUE(value.is_object());
        // Count is also 0 for a scalar, so the is_object check before it is what rules out a stray
        // string or null here.
        EXPECT_EQ(JsonNode::Count(&value), 0u);
    }
    // Guards against a Parse that passes the loop by returning an empty object for everything. It
    // also shows that an array is accepted as the root.
    EXPECT_EQ(JsonNode::Parse("[1,2]"), JsonValue::array({1, 2}));
    EXPECT_EQ(JsonNode::Parse(R"( {"a" : 1} )"), JsonValue({{"a", 1}}));
}

TEST(JsonNodeTest, StrictParseReportsSyntaxAndRepeatedMembers) {
    EXPECT_THROW(JsonNode::ParseStrict("{\"a\":"), JsonParseError);
    try {
        // These brackets are balanced, so only the depth limit can refuse them. With 600 levels
        // refused and 100 accepted below, the deepest nesting allowed lies somewhere from 100 to
        // 599.
        JsonNode::ParseStrict(std::string(600, '[') + std::string(600, ']'));
        ADD_FAILURE() << "accepted";
    } catch (const JsonParseError& error) {
        EXPECT_EQ(error.GetKind(), JsonParseError::Kind::TooDeep);
    }
    EXPECT_NO_THROW(JsonNode::ParseStrict(std::string(100, '[') + std::string(100, ']')));
    struct Case {
        std::string text;
        const char* repeated;  // nullptr: accepted
    };
    // An object of `members` names (a ledger), then `repeated` once more when given.
    const auto longObject = [](int members, const char* repeated) {
        // For members = 2 and repeated = "k0" the result is {"k0":0,"k1":1,"k0":0}. The extra name
        // must be one of k0 to k(members-1), or the text holds no repeat at all.
        std::string text = "{";
        for (int i = 0; i < members; ++i) {
            text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
        }
        return text + (repeated ? ",\"" + std::string(repeated) + "\":0}" : "}");
    };
    // A name counts as repeated only within one object: siblings in an array, nested objects and a
    // parent with its child may share names. The long objects put the repeated name at the start,
    // in the middle and at the end of 5000 members.
    const std::vector<Case> cases = {
        {R"({"a":1,"a":2})", "a"},
        {R"({"x":{"b":1,"c":2,"b":3}})", "b"},
        {R"([{"k":1,"k":1}])", "k"},
        {R"([{"a":1},{"a":2}])", nullptr},
        {R"({"a":{"a":{"a":1}}})", nullptr},
        {R"({"a":1,"b":{"c":1},"c":2})", nullptr},
        {longObject(5000, nullptr), nullptr},
        {longObject(5000, "k0"), "k0"},
        {longObject(5000, "k3071"), "k3071"},
        {longObject(5000, "k4999"), "k4999"},
        {"[" + longObject(300, nullptr) + "," + longObject(300, nullptr) + "]", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        if (!c.repeated) {
            // The second argument turns the check for repeated members on. Without it the same
            // text is accepted, as the end of this test shows.
            EXPECT_NO_THROW(JsonNode::ParseStrict(c.text, true));
            continue;
        }
        try {
            JsonNode::ParseStrict(c.text, true);
            ADD_FAILURE() << "accepted";
        } catch (const JsonParseError& error) {
            EXPECT_EQ(error.GetKind(), JsonParseError::Kind::DuplicateMember);
            EXPECT_EQ(error.Member(), c.repeated);
        }
    }
    // Without the check the first position and the last value win.
    EXPECT_EQ(JsonNode::Write(JsonNode::ParseStrict(R"({"a":1,"b":2,"a":3})")), R"({"a":3,"b":2})");
    // k2500 is first written with the value 2500 and then once more at the end with 0. The object
    // must still have 5000 members, with k2500 at index 2500 and holding 0, while its neighbours
    // keep their own values.
    const JsonValue repeated = JsonNode::ParseStrict(longObject(5000, "k2500"));
    EXPECT_EQ(repeated.size(), 5000u);
    EXPECT_EQ((repeated.get_ref<const JsonValue::object_t&>().begin() + 2500)->first, "k2500");
    EXPECT_EQ(repeated["k2500"], 0);
    EXPECT_EQ(repeated["k4999"], 4999);
}

TEST(JsonNodeTest, WritingKeepsMemberOrderAndIsCompact) {
    const std::string text = R"({"zeta":1,"alpha":[true,null,"x"],"mid":{"b":2.5,"a":-1},"empty":{}})";
    const JsonValue value = JsonNode::ParseStrict(R"({ "zeta" : 1, "alpha" : [ true, null, "x" ],
        "mid" : { "b" : 2.5, "a" : -1 }, "empty" : {} })");
    // The source text has spaces and a line break between tokens and the output has neither, so
    // the writer works from the tree and does not echo its input.
    EXPECT_EQ(JsonNode::Write(value), text);
    JsonValue grown = value;
    grown["zeta"] = 7;  // a changed member keeps its place
    grown["new"] = "last";
    EXPECT_EQ(JsonNode::Write(grown),
              R"({"zeta":7,"alpha":[true,null,"x"],"mid":{"b":2.5,"a":-1},"empty":{},"new":"last"})");
}

TEST(JsonNodeTest, LookupsAndTypedValuesAreForgiving) {
    const JsonValue root = JsonNode::Parse(
        R"({"s":"txt","i":42,"f":1.5,"t":true,"n":null,"o":{"k":"v"},"a":[10,"x"],"st":"true","one":1})");
    // Returns a pointer into root, or null when the key is absent. The pointers hold only while
    // root lives and is not changed, which is why root is const.
    const auto m = [&root](const char* key) { return JsonNode::Member(&root, key); };

    // Strings come back as they are, and numbers and booleans as their JSON spelling. Null,
    // objects, arrays and missing nodes have no text, which is distinct from an empty string.
    EXPECT_EQ(JsonNode::Text(m("s")), "txt");
    EXPECT_EQ(JsonNode::Text(m("i")), "42");
    EXPECT_EQ(JsonNode::Text(m("f")), "1.5");
    EXPECT_EQ(JsonNode::Text(m("t")), "true");
    EXPECT_EQ(JsonNode::Text(m("n")), std::nullopt);
    EXPECT_EQ(JsonNode::Text(m("o")), std::nullopt);
    EXPECT_EQ(JsonNode::Text(m("a")), std::nullopt);
    EXPECT_EQ(JsonNode::Text(m("missing")), std::nullopt);

    // A node that is not a number reads as 0.0, so the result alone does not separate a real zero
    // from a wrong type.
    EXPECT_EQ(JsonNode::Number(m("i")), 42.0);
    EXPECT_EQ(JsonNode::Number(m("f")), 1.5);
    EXPECT_EQ(JsonNode::Number(m("s")), 0.0);
    EXPECT_TRUE(JsonNode::Boolean(m("t")));
    EXPECT_FALSE(JsonNode::Boolean(m("st")));
    EXPECT_FALSE(JsonNode::Boolean(m("one")));

    // An empty key, a parent that is not an object and a null parent all give null, so the chained
    // lookup on "o" below needs no check of its own.
    EXPECT_EQ(JsonNode::Member(&root, ""), nullptr);
    EXPECT_EQ(JsonNode::Member(m("a"), "k"), nullptr);
    EXPECT_EQ(JsonNode::Member(m("missing"), "k"), nullptr);
    EXPECT_EQ(JsonNode::Text(JsonNode::Member(m("o"), "k")), "v");

    // The array has two elements, so indexes 0 and 1 exist. Index -1 does not count from the end,
    // and an object has no elements by index.
    EXPECT_EQ(JsonNode::Text(JsonNode::Element(m("a"), 1)), "x");
    EXPECT_EQ(JsonNode::Element(m("a"), 2), nullptr);
    EXPECT_EQ(JsonNode::Element(m("a"), -1), nullptr);
    EXPECT_EQ(JsonNode::Element(m("o"), 0), nullptr);

    EXPECT_EQ(JsonNode::Count(m("a")), 2u);
    EXPECT_EQ(JsonNode::Count(m("o")), 1u);
    EXPECT_EQ(JsonNode::Count(m("s")), 0u);
    EXPECT_TRUE(JsonNode::IsArray(m("a")));
    EXPECT_FALSE(JsonNode::IsArray(m("o")));
    EXPECT_EQ(JsonNode::Elements(m("a")).size(), 2u);
    // The object "o" has one member, so a loop that walked object members would end with 1 here
    // instead of 0.
    int seen = 0;
    for (const auto& element : JsonNode::Elements(m("o"))) {
        (void)element;
        ++seen;
    }
    EXPECT_EQ(seen, 0) << "a non-array enumerates as empty";
}

TEST(JsonDocumentTest, NumbersReadAsTheyWereWritten) {
    const std::string text =
        R"({"f":1.10,"key":12345678901234567890123,"big":-1e+2,"i":7,"neg":-3,"u":18446744073709551615,)"
        R"("s":"1.10","nested":[{"x":2.50}],"same":0.5,"rep":1.10,"rep":2.0})";
    OstrelSDK::JsonDocument document = OstrelSDK::JsonDocument::Parse(text);
    const JsonValue& root = document.Root();
    const auto literal = [&](const char* key) { return document.Text(JsonNode::Member(&root, key)); };
    // The double 1.1 has no memory of its trailing zero, so "1.10" can only come from the source
    // text kept by the document. The 23-digit key next to it fits no 64-bit integer and would lose
    // digits as a double.
    EXPECT_EQ(literal("f"), "1.10");
    EXPECT_EQ(literal("key"), "12345678901234567890123");
    EXPECT_EQ(literal("big"), "-1e+2");
    EXPECT_EQ(literal("i"), "7");
    EXPECT_EQ(literal("neg"), "-3");
    EXPECT_EQ(literal("u"), "18446744073709551615");
    EXPECT_EQ(literal("s"), "1.10");
    EXPECT_EQ(literal("same"), "0.5");
    EXPECT_EQ(literal("rep"), "2.0") << "a repeated member reads as its last value was written";
    EXPECT_EQ(JsonNode::Number(JsonNode::Member(&root, "f")), 1.1);
    // Writing uses the kept spellings too, at every depth shown: 2.50 inside the nested array
    // survives. The repeated "rep" is written once, with the spelling of its last value.
    EXPECT_EQ(document.Write(root),
              R"({"f":1.10,"key":12345678901234567890123,"big":-1e+2,"i":7,"neg":-3,)"
              R"("u":18446744073709551615,"s":"1.10","nested":[{"x":2.50}],"same":0.5,"rep":2.0})");
    // A moved document still finds its literals.
    const OstrelSDK::JsonDocument moved = std::move(document);
    // The root is fetched again through moved, because the earlier root reference belongs to the
    // document that was moved from.
    EXPECT_EQ(moved.Text(JsonNode::Member(&moved.Root(), "f")), "1.10");

    const PurchaseResult result = PurchaseResult::Parse(
        R"({"transactionKey":12345678901234567890123,"productId":1.10,"projection":{"p":1.10}})");
    // The key identifies a transaction, so rounding it to a double would make it a different key.
    // That is why PurchaseResult has to read numbers by their spelling.
    EXPECT_EQ(result.TransactionKey(), "12345678901234567890123");
    EXPECT_EQ(result.ProductId(), "1.10");
    EXPECT_EQ(result.ProjectionJson(), R"({"p":1.10})");
}

TEST(JsonNodeTest, CloneIsDeepAndEqualityComparesContent) {
    const JsonValue original = JsonNode::Parse(R"({"values":{"num_coins":5},"processed":{}})");
    JsonValue copy = JsonNode::Clone(original);
    EXPECT_TRUE(JsonNode::DeepEquals(original, copy));
    // The change is made two levels down. A copy that shared its inner objects would change the
    // original as well, and both checks below would fail.
    copy["values"]["num_coins"] = 6;
    EXPECT_FALSE(JsonNode::DeepEquals(original, copy));
    EXPECT_EQ(original["values"]["num_coins"], 5);
}

TEST(JsonNodeTest, DeepEqualsIgnoresMemberOrderButNotElementOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},
        {R"({"x":{"a":[1,{"p":1,"q":2}],"b":null}})", R"({"x":{"b":null,"a":[1,{"q":2,"p":1}]}})", true},
        {R"([1,2])", R"([2,1])", false},
        {R"({"a":1})", R"({"a":1,"b":2})", false},
        {R"({"a":1,"b":2})", R"({"a":1,"c":2})", false},
        {R"({"a":{}})", R"({"a":[]})", false},
        {R"({"a":"1"})", R"({"a":1})", false},
    };
    for (const Case& c : cases) {
        const JsonValue a = JsonNode::ParseStrict(c.a);
        const JsonValue b = JsonNode::ParseStrict(c.b);
        EXPECT_EQ(JsonNode::DeepEquals(a, b), c.equal) << c.a << " vs " << c.b;
        // Both directions are tried because a comparison that walked only one side would find
        // every member of {"a":1} in {"a":1,"b":2} and call them equal.
        EXPECT_EQ(JsonNode::DeepEquals(b, a), c.equal) << c.b << " vs " << c.a;
    }
}

TEST(JsonWriterTest, ObjectWritesPairsCompactlyAndEscapesOnlyFourCharacters) {
    struct Case {
        // Names and values alternate in one flat list: even positions hold names and odd positions
        // their values, so {"s", "x"} gives {"s":"x"}.
        std::vector<OstrelSDK::JsonPairItem> pairs;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"ok", false, "errorCode", "CONFIG_INVALID"}, R"({"ok":false,"errorCode":"CONFIG_INVALID"})"},
        {{}, "{}"},
        {{"n", nullptr, "i", 42, "neg", int64_t{-7}, "t", true}, R"({"n":null,"i":42,"neg":-7,"t":true})"},
        {{"s", "back\\slash \"quote\""}, R"({"s":"back\\slash \"quote\""})"},
        {{"s", "\\\""}, R"({"s":"\\\""})"},  // backslash, quote -> three backslashes, quote
        {{"s", "line\nret\rtab\t"}, "{\"s\":\"line\\nret\\rtab\t\"}"},
        {{"s", "caf\xc3\xa9\x01"}, "{\"s\":\"caf\xc3\xa9\x01\"}"},
        {{"k\"ey", 1}, "{\"k\"ey\":1}"},  // keys are written as given
        {{"d", 0.25}, R"({"d":0.25})"},
        // Above the signed range an unsigned value stays itself; a double with no JSON form is null.
        {{"u", std::numeric_limits<uint64_t>::max()}, R"({"u":18446744073709551615})"},
        {{"inf", std::numeric_limits<double>::infinity(), "nan", std::nan(""), "ninf",
          -std::numeric_limits<double>::infinity()},
         R"({"inf":null,"nan":null,"ninf":null})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Json::Object(c.pairs), c.expected);
    }
    // A name without a value leaves the list at an odd length, which throws and writes no partial
    // object.
    EXPECT_THROW(Json::Object({"lonely"}), std::out_of_range);
}

TEST(PurchaseResultTest, ReadsTextsWithTheirDefaults) {
    const PurchaseResult empty = PurchaseResult::Parse("");
    EXPECT_EQ(empty.TransactionKey(), "");
    EXPECT_EQ(empty.Source(), "purchase");
    EXPECT_EQ(empty.AuthorityMode(), "");
    EXPECT_EQ(empty.ProductId(), "");
    EXPECT_EQ(empty.RewardJson(), std::nullopt);
    EXPECT_EQ(empty.GrantId(), std::nullopt);
    EXPECT_EQ(empty.ProjectionJson(), std::nullopt);

    // The closing brace is missing, so the whole text is dropped. The key "tk" is not salvaged
    // even though it comes before the break.
    const PurchaseResult malformed = PurchaseResult::Parse(R"({"transactionKey":"tk")");
    EXPECT_EQ(malformed.TransactionKey(), "");
    EXPECT_EQ(malformed.Source(), "purchase");

    const PurchaseResult full = PurchaseResult::Parse(
        R"({"transactionKey":42,"source":null,"authorityMode":"server","productId":"coins_500",)"
        R"("rewardJson":"{\"coins\":500}","grantId":"g-1","projection":{"b":[1, 2],"a":{}}})");
    EXPECT_EQ(full.TransactionKey(), "42");
    // A null source counts as absent and takes the default, while the empty string in the last
    // case of this test is a value and is kept.
    EXPECT_EQ(full.Source(), "purchase");
    EXPECT_EQ(full.AuthorityMode(), "server");
    EXPECT_EQ(full.ProductId(), "coins_500");
    // rewardJson is a string that itself contains JSON. Reading it removes one layer of escaping
    // and leaves the inner text ready to parse.
    EXPECT_EQ(full.RewardJson(), R"({"coins":500})");
    EXPECT_EQ(full.GrantId(), "g-1");
    EXPECT_EQ(full.ProjectionJson(), R"({"b":[1,2],"a":{}})");

    const PurchaseResult odd =
        PurchaseResult::Parse(R"({"rewardJson":{"coins":1},"projection":null,"source":""})");
    EXPECT_EQ(odd.RewardJson(), std::nullopt) << "an object is not the expected JSON text";
    // A projection that is present but null is written out as the text "null". Only a missing
    // projection gives nullopt.
    EXPECT_EQ(odd.ProjectionJson(), "null");
    EXPECT_EQ(odd.Source(), "");
}

}  // namespace
