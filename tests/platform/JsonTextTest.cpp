// Reading outside JSON text: what the plain parser lets through is refused with the place named.
#include "platform/JsonText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace vh {
namespace {

using ::testing::HasSubstr;

TEST(JsonTextTest, RefusalsNameTheFileAndThePlace) {
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Nesting: arrays, objects and a mix, reported where the first level too many opens.
        {std::string(100000, '['), {"f.json: invalid JSON: parse error at line 1, column 257", "deeper than 256"}},
        {"{\"a\":\n  " + std::string(300, '['), {"line 2, column 258", "deeper than 256"}},
        {[] {
             std::string t;
             for (int i = 0; i < 200; ++i)
                 t += "{\"k\": [";
             return t;
         }(),
         {"line 1, column 897", "deeper than 256"}},
        // Brackets inside a string do not count.
        {"[\"" + std::string(300, '{') + "\", " + std::string(300, '['), {"column 561", "deeper than 256"}},
        // A key given twice, named by the object's pointer.
        {R"({"objects": [{"name": "a", "layer": 3, "name": "b"}]})",
         {"f.json: invalid JSON: /objects/0: the key 'name' appears twice in one object"}},
        {R"({"a~b/c": {"x": 1, "x": 2}})", {"/a~0b~1c: the key 'x' appears twice"}},
        {R"({"x": 1, "x": 1})", {"f.json: invalid JSON: /: the key 'x' appears twice"}},
        // Numbers beyond any number type, with where they start.
        {"{\"count\":\n    1e400}", {"number overflow parsing '1e400' at line 2, column 5"}},
        {"[-1e400]", {"number overflow", "at line 1, column 2"}},
        // Plain syntax errors keep the parser's own position.
        {"{\"objects\": [}", {"f.json: invalid JSON: parse error at line 1, column 14: syntax error"}},
        {"[1] 2", {"parse error at line 1, column 5"}},
        {"\"\xff\"", {"f.json: invalid JSON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        auto parsed = ParseJson(c.text, "f.json");
        ASSERT_TRUE(parsed.IsError());
        for (const std::string& e : c.expected)
            EXPECT_THAT(parsed.GetError().message, HasSubstr(e));
    }
}

TEST(JsonTextTest, SoundTextReadsAsThePlainParserReadsIt) {
    std::string atLimit = std::string(256, '[') + std::string(256, ']');
    const std::string cases[] = {
        atLimit,
        R"({"objects": [{"name": "a", "children": [{"name": "a"}]}], "n": -3, "f": 2.5, "u": 18446744073709551615})",
        R"([null, true, false, "x\"[{", {}, [], {"a": {"a": 1}}])",
        "  7  ",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        auto parsed = ParseJson(text, "f.json");
        ASSERT_FALSE(parsed.IsError()) << parsed.GetError().message;
        EXPECT_EQ(parsed.Value(), Json::parse(text));
    }
    auto shallow = ParseJson("[[[1]]]", "f.json", "bad", 2);
    ASSERT_TRUE(shallow.IsError());
    EXPECT_THAT(shallow.GetError().message, HasSubstr("f.json: bad: parse error at line 1, column 3"));
}

TEST(JsonTextTest, DepthOfAValueBuiltInMemory) {
    auto nested = [](int levels) {
        Json j = 1;
        for (int i = 0; i < levels; ++i)
            j = i % 2 ? Json::array({std::move(j)}) : Json{{"k", std::move(j)}};
        return j;
    };
    EXPECT_FALSE(NestsDeeperThan(Json(5), 0));
    EXPECT_TRUE(NestsDeeperThan(Json::array(), 0));
    EXPECT_FALSE(NestsDeeperThan(nested(256)));
    EXPECT_TRUE(NestsDeeperThan(nested(257)));
    EXPECT_TRUE(NestsDeeperThan(Json::array({1, nested(300), 2})));
}

} // namespace
} // namespace vh
