#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/common/cli_error.h"

namespace boxwander::cli {

// SVG's whitespace: space, tab, line feed, carriage return and form feed.
constexpr bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The text without the whitespace around it.
std::string_view TrimSpaces(std::string_view text);

// Where text in SVG's attribute grammar goes wrong: the offset (from 0), and as what()
// "expected X, found Y". Each reader puts it in its own words.
class SvgSyntaxError : public CliError {
 public:
  SvgSyntaxError(std::size_t offset, const std::string& message, bool outOfRange);
  std::size_t offset() const noexcept { return offset_; }
  // A number too large for a double, rather than a character out of place.
  bool outOfRange() const noexcept { return outOfRange_; }

 private:
  std::size_t offset_;
  bool outOfRange_;
};

// Reads SVG's attribute grammar (path data, transform lists, points, viewBox, lengths) one
// piece at a time, with the position in the text. Failures throw SvgSyntaxError.
class SvgScanner {
 public:
  // `name` is what the text is called where a failure finds its end: "the end of the list".
  SvgScanner(std::string_view text, std::string_view name);

  std::size_t position() const { return pos_; }
  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }
  void advance() { ++pos_; }

  void skipSpaces();
  // Whitespace with at most one comma among it.
  void skipSpacesOrComma();
  // Whether a number can start here.
  bool atNumber() const;
  // In a list of items separated by whitespace and at most one comma: skips to the next item
  // and says whether there is one before the end (or `close`, left unread). The first item
  // takes no comma before it; after a comma an item must follow.
  bool nextInList(bool first, char close = '\0');

  // A number after optional whitespace: a sign, digits with an optional fraction, an optional
  // exponent. It ends where the grammar ends, so "1.5.5" reads 1.5 and leaves ".5", and "10px"
  // reads 10. Without digits it fails expecting `what`.
  double number(const std::string& what = "a number");
  // '0' or '1' after optional whitespace. A flag is one character: "01" is two flags.
  bool flag();
  // Numbers as nextInList separates them, to the end of the text.
  std::vector<double> numbers();

  [[noreturn]] void fail(const std::string& expected) const { fail(pos_, expected); }
  [[noreturn]] void fail(std::size_t at, const std::string& expected) const;

 private:
  std::string expectation(std::size_t at, const std::string& expected) const;

  std::string_view text_;
  std::string_view name_;
  std::size_t pos_ = 0;
};

}  // namespace boxwander::cli
