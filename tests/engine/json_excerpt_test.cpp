#include "engine/core/json_excerpt.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(JsonExcerpt, NamesListsAndObjectsByKindAndCutsLongTexts) {
  EXPECT_EQ(JsonExcerpt(nlohmann::json::parse("[[1],2]")), "a list of 2 items");
  EXPECT_EQ(JsonExcerpt(nlohmann::json::parse("{\"a\":{}}")), "an object of 1 member");
  EXPECT_EQ(JsonExcerpt(nlohmann::json(12)), "12");
  EXPECT_EQ(JsonExcerpt(nlohmann::json("abcdef"), 3), "\"abc\"...");
  EXPECT_EQ(JsonExcerpt(nlohmann::json(nullptr)), "null");
}

TEST(JsonNesting, CountsBracketsOutsideStringsOnly) {
  struct Case {
    const char* text;
    int depth;  // the deepest level
  } const cases[] = {
      {"", 0},
      {"1", 0},
      {"[]", 1},
      {"{\"a\":[[1]]}", 3},
      {R"({"a":"[[[{{"})", 1},
      {R"({"a":"\"[[["})", 1},           // an escaped quote does not end the string
      {R"(["\\",[[]]])", 3},             // an escaped backslash does not escape the quote
      {R"(["\\\"[[",[]])", 2},           // three backslashes: the quote is escaped
      {"[[[\"unterminated", 3},
      {"]]]][", 1},                      // closing more than was opened is not negative depth
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(JsonNestingWithin(c.text, c.depth)) << c.text;
    if (c.depth > 0) {
      EXPECT_FALSE(JsonNestingWithin(c.text, c.depth - 1)) << c.text;
    }
  }
}

}  // namespace
}  // namespace engine
