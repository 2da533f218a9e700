// Reading JSON that anyone may have written, and writing strings that are not UTF-8.
#include "platform/core/json_io.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace hh {
namespace {

// Feeds text to readJson() and checks the values it gives or the JsonReadError it throws, then
// checks that writeJson() and validUtf8() turn broken UTF-8 into replacement characters. The
// inputs sit on both sides of a limit: the deepest allowed nesting and one level more, numbers a
// double can hold and numbers it cannot. Errors are judged by the path to the value at fault and
// by a word of the problem, not by the whole message. This helper builds the nested arrays, so a
// depth of 2 gives [[]].
std::string nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

TEST(JsonIoTest, NestingUpToTheLimitIsRead) {
    const nlohmann::json j = readJson(nested(kMaxJsonDepth));
    // The arrays are written without spaces, so the round trip must give back exactly the text
    // that was read.
    EXPECT_EQ(writeJson(j), nested(kMaxJsonDepth));
}

std::string repeated(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

struct BadText {
    const char* name;
    std::string text;
    // Compared as a prefix because the full path can be very long. An empty string therefore
    // accepts any path.
    const char* where;   // how the path of the value at fault starts
    const char* problem; // a word of the problem
};

TEST(JsonIoTest, BadTextIsAReadErrorWithThePathOfTheValue) {
    // The third case shows that depth counts objects and arrays together: two objects and one
    // array already enclose the 64 nested arrays. The second never closes its 100000 objects, so
    // the depth limit has to stop the read before the missing ends are reached.
    const BadText cases[] = {
        {"one level too deep", nested(kMaxJsonDepth + 1), "[0][0]", "nested deeper than 64 levels"},
        {"far too deep", repeated("{\"a\": ", 100000), "a.a.a", "nested deeper than 64"},
        {"deep inside an object", R"({"a": {"b": [0, )" + nested(kMaxJsonDepth) + "]}}", "a.b[1]", "nested deeper"},
        {"number overflow", R"({"levels": [{}, {"start": {"yaw": 1e400}}]})", "levels[1].start.yaw", "1e400 is beyond"},
        {"negative overflow", R"([1, 2, -1e999])", "[2]", "-1e999"},
        {"not UTF-8", "{\"name\": \"bus\xff\"}", "name", "UTF-8"},
        {"syntax", R"({"a": 1,})", "a", "syntax error"},
        {"trailing text", R"({} {})", "", "end of input"},
        {"empty", "", "", "syntax error"},
    };
    for (const BadText& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readJson(c.text);
            // Reached only when readJson() returns, which is a failure for each text in the table.
            ADD_FAILURE() << "read without an error";
        } catch (const JsonReadError& e) {
            EXPECT_EQ(e.where().substr(0, std::string(c.where).size()), c.where) << e.what();
            EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.what();
            // The library's own exception prefix must not show up in the message that readers of
            // the error see.
            EXPECT_EQ(std::string(e.what()).find("json.exception"), std::string::npos) << e.what();
        }
    }
}

TEST(JsonIoTest, NumbersKeepTheirKind) {
    const nlohmann::json j = readJson(R"({"i": -3, "u": 18446744073709551615, "f": 2.5, "s": "x", "b": true, "n": null})");
    // is_number_integer() is also true for unsigned values, so the second check is needed to prove
    // that -3 is held as signed.
    EXPECT_TRUE(j["i"].is_number_integer() && !j["i"].is_number_unsigned());
    // This is 2^64 - 1, the largest 64-bit value. Read through a double it would be rounded and
    // the comparison would fail.
    EXPECT_EQ(j["u"].get<std::uint64_t>(), 18446744073709551615ULL);
    EXPECT_DOUBLE_EQ(j["f"].get<double>(), 2.5);
    EXPECT_EQ(j["s"], "x");
    EXPECT_TRUE(j["b"].get<bool>());
    EXPECT_TRUE(j["n"].is_null());
}

TEST(JsonIoTest, NumbersBeyondADoubleMayBeReadAsInfinities) {
    JsonReadOptions options;
    options.overflowToInfinity = true;
    // "b" is a 1 with 400 zeros, which overflows without an exponent. The string element holds an
    // escaped quote between two number-like texts, so losing track of where the string ends would
    // alter the second one.
    const nlohmann::json j = readJson(R"({"a": [1e400, -2E+999, "1e400 \" 1e400", 2.5e3], "b": 1)" + std::string(400, '0') + "}", options);
    EXPECT_EQ(j["a"][0].get<double>(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(j["a"][1].get<double>(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(j["a"][2], "1e400 \" 1e400") << "strings are left alone";
    EXPECT_EQ(j["a"][3].get<double>(), 2500.0);
    EXPECT_EQ(j["b"].get<double>(), std::numeric_limits<double>::infinity());
    EXPECT_THROW(readJson("[1e400e5]", options), JsonReadError) << "text that is no number stays an error";
}

TEST(JsonIoTest, StringsThatAreNotUtf8AreWrittenWithReplacements) {
    const nlohmann::json j{{"line", "click \xff\xfe"}, {"name\xc3", "ok"}};
    std::string text;
    ASSERT_NO_THROW(text = writeJson(j));
    // Each bad byte gets its own replacement, EF BF BD, so \xff\xfe becomes two of them. Keys are
    // treated like values.
    EXPECT_EQ(text, "{\"line\":\"click \xEF\xBF\xBD\xEF\xBF\xBD\",\"name\xEF\xBF\xBD\":\"ok\"}");
    // C3 A9 is a complete two-byte character and stays; the lone C3 at the end lacks its second
    // byte and is replaced.
    EXPECT_EQ(validUtf8("caf\xc3\xa9 \xc3"), "caf\xc3\xa9 \xEF\xBF\xBD");
}

} // namespace
} // namespace hh
