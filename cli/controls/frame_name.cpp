#include "cli/controls/frame_name.h"

namespace boxwander::cli {
namespace {

// Where a frame number stands in a name: its length there and how it is padded.
struct Field {
  std::size_t length = 0;    // characters of the pattern; 0 when none starts here
  std::size_t width = 0;     // the least characters the number takes
  bool signInWidth = false;  // printf counts the sign in the width; a '#' run counts digits
};

// printf's %d and %0Nd; widths beyond two digits are left as written.
Field PrintfField(std::string_view rest) {
  if (rest.size() >= 2 && rest[1] == 'd')
    return {2, 0, true};
  if (rest.size() < 4 || rest[1] != '0')
    return {};
  std::size_t end = 2;
  while (end < rest.size() && end < 4 && rest[end] >= '0' && rest[end] <= '9')
    ++end;
  if (end == 2 || end >= rest.size() || rest[end] != 'd')
    return {};
  std::size_t width = 0;
  for (std::size_t k = 2; k < end; ++k)
    width = width * 10 + static_cast<std::size_t>(rest[k] - '0');
  return {end + 1, width, true};
}

Field FieldAt(std::string_view pattern, std::size_t at) {
  const char c = pattern[at];
  if (c == '#' || c == '@') {
    std::size_t run = 0;
    while (at + run < pattern.size() && pattern[at + run] == c)
      ++run;
    return {run, run, false};
  }
  if (c == '%')
    return PrintfField(pattern.substr(at));
  return {};
}

std::string Number(std::int32_t frame, const Field& field) {
  const bool negative = frame < 0;
  std::string digits = std::to_string(frame);
  if (negative)
    digits.erase(0, 1);
  const std::size_t width = field.width - (negative && field.signInWidth && field.width > 0);
  if (digits.size() < width)
    digits.insert(0, width - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

}  // namespace

bool HasFrameNumber(std::string_view pattern) noexcept {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (FieldAt(pattern, i).length > 0)
      return true;
  }
  return false;
}

std::string FrameFileName(std::string_view pattern, std::int32_t frame) {
  std::string name;
  for (std::size_t i = 0; i < pattern.size();) {
    const Field field = FieldAt(pattern, i);
    if (field.length == 0) {
      name += pattern[i++];
      continue;
    }
    name += Number(frame, field);
    i += field.length;
  }
  return name;
}

}  // namespace boxwander::cli
