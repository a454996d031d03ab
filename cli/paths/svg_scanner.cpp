/*
 * Reads SVG attribute text left to right with one cursor, pos_, which each reader moves past what
 * it consumed. number, flag and numbers build on skipSpaces and nextInList, and each thrown
 * SvgSyntaxError gets its "expected X, found Y" text from expectation.
 */
#include "cli/paths/svg_scanner.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace boxwander::cli {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && IsSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

SvgSyntaxError::SvgSyntaxError(std::size_t offset, const std::string& message, bool outOfRange)
    : CliError(message), offset_(offset), outOfRange_(outOfRange) {}

SvgScanner::SvgScanner(std::string_view text, std::string_view name) : text_(text), name_(name) {}

void SvgScanner::skipSpaces() {
  while (!atEnd() && IsSpace(text_[pos_]))
    ++pos_;
}

void SvgScanner::skipSpacesOrComma() {
  skipSpaces();
  // Only one comma is taken: in "1,,2" the second comma stays at the cursor.
  if (peek() == ',') {
    ++pos_;
    skipSpaces();
  }
}

bool SvgScanner::atNumber() const {
  const char c = peek();
  // Only the first character is looked at: a lone "-" passes here and number may still fail on it.
  return IsDigit(c) || c == '+' || c == '-' || c == '.';
}

bool SvgScanner::nextInList(bool first, char close) {
  skipSpaces();
  if (atEnd() || (close != '\0' && text_[pos_] == close))
    return false;
  // A comma with nothing after it, as "1,)", still returns true, so number then fails at the ')'.
  if (!first && text_[pos_] == ',') {
    ++pos_;
    skipSpaces();
  }
  return true;
}

double SvgScanner::number(const std::string& what) {
  skipSpaces();
  const std::size_t start = pos_;
  std::size_t i = start;
  if (i < text_.size() && (text_[i] == '+' || text_[i] == '-'))
    ++i;
  // Counts integer and fraction digits together: "5." and ".5" pass, while "." and "-" fail at
  // their start.
  std::size_t digits = 0;
  while (i < text_.size() && IsDigit(text_[i]))
    ++i, ++digits;
  if (i < text_.size() && text_[i] == '.') {
    ++i;
    while (i < text_.size() && IsDigit(text_[i]))
      ++i, ++digits;
  }
  if (digits == 0)
    fail(start, what);
  // An 'e' not followed by digits is an error rather than the start of a unit ("em", "ex"
  // are told apart: a letter after the 'e' leaves the exponent out).
  if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
    std::size_t j = i + 1;
    // With "2em" i stays at the 'e', so 2 is read and "em" is left for the caller; "1e" fails at
    // the end of the text.
    const bool unit = j < text_.size() && (text_[j] == 'm' || text_[j] == 'x');
    if (!unit) {
      if (j < text_.size() && (text_[j] == '+' || text_[j] == '-'))
        ++j;
      if (j >= text_.size() || !IsDigit(text_[j]))
        fail(j, "digits of the exponent");
      while (j < text_.size() && IsDigit(text_[j]))
        ++j;
      i = j;
    }
  }
  // from_chars takes no leading '+'.
  const std::size_t from = text_[start] == '+' ? start + 1 : start;
  double value = 0.0;
  const auto result = std::from_chars(text_.data() + from, text_.data() + i, value);
  // from_chars reports overflow, as in "1e999", as result_out_of_range; that or an infinite value
  // throws with outOfRange set, at the number's start.
  if (result.ec != std::errc{} || !std::isfinite(value))
    throw SvgSyntaxError(start, expectation(start, "a number in range"), true);
  pos_ = i;
  return value;
}

bool SvgScanner::flag() {
  skipSpaces();
  const char c = peek();
  if (c != '0' && c != '1')
    fail("a flag '0' or '1'");
  ++pos_;
  return c == '1';
}

std::vector<double> SvgScanner::numbers() {
  std::vector<double> v;
  // With no close character the list runs to the end of the text; empty or all-space text gives an
  // empty vector.
  while (nextInList(v.empty()))
    v.push_back(number());
  return v;
}

void SvgScanner::fail(std::size_t at, const std::string& expected) const {
  throw SvgSyntaxError(at, expectation(at, expected), false);
}

std::string SvgScanner::expectation(std::size_t at, const std::string& expected) const {
  const std::string found = at >= text_.size() ? "the end of the " + std::string(name_)
                                               : "'" + std::string(1, text_[at]) + "'";
  return "expected " + expected + ", found " + found;
}

}  // namespace boxwander::cli
