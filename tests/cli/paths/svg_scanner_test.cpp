#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/paths/svg_scanner.h"

namespace boxwander::cli {
namespace {

// Renderers split numbers where the grammar ends; units after a number are not an exponent.
TEST(SvgScanner, NumbersEndWhereTheGrammarEnds) {
  struct Case {
    const char* text;
    double value;
    std::size_t end;
  };
  const Case cases[] = {
      {"1.5.5", 1.5, 3},    {"10px", 10, 2}, {"1em", 1, 1},        {"2ex", 2, 1},
      {"1e2x", 100, 3},     {"+3", 3, 2},    {"-.5e-1", -0.05, 6}, {"1.", 1, 2},
      {" \t\n\r\f7", 7, 6}, {"5-6", 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SvgScanner in(c.text, "list");
    EXPECT_EQ(in.number(), c.value);
    EXPECT_EQ(in.position(), c.end);
  }
}

// Arc flags are single characters, so "0 01" and "001" are three flags.
TEST(SvgScanner, FlagsAreOneCharacterEach) {
  for (const char* text : {"0 01", "001", "0,0 1"}) {
    SCOPED_TRACE(text);
    SvgScanner in(text, "data");
    EXPECT_FALSE(in.flag());
    in.skipSpacesOrComma();
    EXPECT_FALSE(in.flag());
    in.skipSpacesOrComma();
    EXPECT_TRUE(in.flag());
    EXPECT_TRUE(in.atEnd());
  }
}

TEST(SvgScanner, ListsTakeOneCommaBetweenNumbers) {
  EXPECT_EQ(SvgScanner(" 1,2 3 , 4\f", "list").numbers(), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(SvgScanner("", "list").numbers(), std::vector<double>{});
  struct Case {
    const char* text;
    std::size_t offset;
    const char* message;
  };
  const Case cases[] = {
      {",1", 0, "expected a number, found ','"},
      {"1,,2", 2, "expected a number, found ','"},
      {"1,2,", 4, "expected a number, found the end of the list"},
      {"1 x", 2, "expected a number, found 'x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      SvgScanner(c.text, "list").numbers();
      ADD_FAILURE() << "accepted";
    } catch (const SvgSyntaxError& e) {
      EXPECT_EQ(e.offset(), c.offset);
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_FALSE(e.outOfRange());
    }
  }
}

TEST(SvgScanner, FailuresSayWhereAndWhatWasExpected) {
  struct Case {
    const char* text;
    std::size_t offset;
    const char* message;
    bool outOfRange;
  };
  const Case cases[] = {
      {"  -x", 2, "expected a radius, found '-'", false},
      {"1e", 2, "expected digits of the exponent, found the end of the data", false},
      {"1e+y", 3, "expected digits of the exponent, found 'y'", false},
      {" 1e999", 1, "expected a number in range, found '1'", true},
      {"-1e400", 0, "expected a number in range, found '-'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      SvgScanner(c.text, "data").number("a radius");
      ADD_FAILURE() << "accepted";
    } catch (const SvgSyntaxError& e) {
      EXPECT_EQ(e.offset(), c.offset);
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.outOfRange(), c.outOfRange);
    }
  }
}

}  // namespace
}  // namespace boxwander::cli
