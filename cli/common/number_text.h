#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace boxwander::cli {

// Whole-text number reading, independent of the locale: a sign, digits, an optional
// fraction and exponent, nothing else. No value for anything else, or for a value that is
// not finite.
std::optional<double> ReadReal(std::string_view text);
// A decimal integer with optional sign that fits 32 bits.
std::optional<std::int32_t> ReadInt32(std::string_view text);

// The shortest text that reads back as the same value, so that a refused 100.00001 is not
// shown as 100.
std::string ShortestText(double value);

// A value as a listing or a note shows it, to six significant digits.
std::string ShownReal(double value);

// A count and its noun as a listing or a message shows them: "1 piece", "4 pieces",
// "1 entry", "2 entries" (the plural given where it is not the noun with an "s").
std::string CountText(std::int64_t count, std::string_view noun, std::string_view plural = {});

}  // namespace boxwander::cli
