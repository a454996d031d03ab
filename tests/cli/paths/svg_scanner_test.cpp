/*
 * Checks the scanner that reads numbers, flags and number lists out of SVG attribute text: where
 * each number ends, how separators are taken, and the offset and wording of each syntax error.
 * Each case builds a scanner over a string plus a name that its messages use, as in "the end of
 * the list", reads from it and compares the value, the position or the thrown SvgSyntaxError.
 */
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
  // "1em" ends at 1 because e followed by m starts a unit, not an exponent, while "1e2x" reads 100
  // and stops at the x; in "5-6" the minus begins the next number, and "1." takes its dot.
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
}

TEST(SvgScanner, FailuresSayWhereAndWhatWasExpected) {
  using Read = void (*)(SvgScanner&);
  const Read list = [](SvgScanner& in) { in.numbers(); };
  const Read radius = [](SvgScanner& in) { in.number("a radius"); };
  struct Case {
    const char* text;
    Read read;
    std::size_t offset;
    const char* message;
    bool outOfRange;
  };
  // The offset is where the bad piece begins: the trailing comma of "1,2," leaves nothing at
  // offset 4, and an out-of-range number reports its first character, after any leading space.
  const Case cases[] = {
      {",1", list, 0, "expected a number, found ','", false},
      {"1,,2", list, 2, "expected a number, found ','", false},
      {"1,2,", list, 4, "expected a number, found the end of the list", false},
      {"1 x", list, 2, "expected a number, found 'x'", false},
      {"  -x", radius, 2, "expected a radius, found '-'", false},
      {"1e", radius, 2, "expected digits of the exponent, found the end of the list", false},
      {"1e+y", radius, 3, "expected digits of the exponent, found 'y'", false},
      {" 1e999", radius, 1, "expected a number in range, found '1'", true},
      {"-1e400", radius, 0, "expected a number in range, found '-'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SvgScanner in(c.text, "list");
    try {
      c.read(in);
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
