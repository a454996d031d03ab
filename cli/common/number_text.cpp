/*
 * Reads numbers from whole strings with std::from_chars, independent of the locale, after dropping
 * one leading plus. It also turns numbers back into text: the shortest round-trip form, six
 * significant digits, or a count with its noun.
 */
#include "cli/common/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace boxwander::cli {
namespace {

// from_chars takes no leading '+', and must not see "+-1" as valid.
std::string_view WithoutPlus(std::string_view text) {
  // A single '+' is dropped only when something other than a sign follows, so "+-1" and "++1" keep
  // it and fail, and a lone "+" stays.
  if (text.size() >= 2 && text[0] == '+' && text[1] != '-' && text[1] != '+') {
    return text.substr(1);
  }
  return text;
}

}  // namespace

std::optional<double> ReadReal(std::string_view text) {
  text = WithoutPlus(text);
  // from_chars would also take "inf", "nan" and hexadecimal forms.
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
      return std::nullopt;
    }
  }
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // A partial read fails. "1-2" stops after "1", leaving ptr short of the end, and "1e999"
  // overflows, so ec reports out of range.
  if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::int32_t> ReadInt32(std::string_view text) {
  text = WithoutPlus(text);
  std::int32_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::string ShortestText(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string CountText(std::int64_t count, std::string_view noun, std::string_view plural) {
  std::string text = std::to_string(count) + " ";
  // Only exactly 1 takes the singular: 0 and negative counts take the plural.
  if (count == 1)
    return text.append(noun);
  return plural.empty() ? text.append(noun).append("s") : text.append(plural);
}

std::string ShownReal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace boxwander::cli
