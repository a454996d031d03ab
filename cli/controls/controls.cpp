/*
 * Converts between a control's option text and its Setting, and builds the record of control
 * values for a frame. ParseSetting picks a parser by the row's kind: slider keyframes are checked
 * against the row's range, choice words are matched loosely to their 1-based number, colours are
 * read in hex or comma form, and a switch takes the words true and false. SettingText turns a
 * setting back into its text, and SettingOf turns a record's field back into a setting.
 * AnimatedControls::at lays the given settings over the declared record, turning slider values
 * into the host's integer form through QuantiseToInt32. Every error is a CliError that starts with
 * the option, such as "--time: ".
 */
#include "cli/controls/controls.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <vector>

#include "cli/common/cli_error.h"
#include "cli/common/number_text.h"
#include "common/truncate.h"

namespace boxwander::cli {
namespace {

Track ParseSliderTrack(const Control& control, const std::string& option, std::string_view text) {
  Track track;
  try {
    // ParseTrack's message carries no option, so it is thrown again with "--name: " in front.
    track = ParseTrack(text);
  } catch (const CliError& e) {
    throw CliError(option + ": " + e.what());
  }
  for (const Keyframe& key : track.keys()) {
    // Written as a negated range test so that a NaN value, which fails both comparisons, is
    // refused as out of range too.
    if (!(key.value >= control.min && key.value <= control.max)) {
      throw CliError(option + ": " + ShortestText(key.value) + " is out of range " +
                     RangeText(control));
    }
    // Only integer sliders insist on whole keyframe values: 2.5 for --max-width is refused, while
    // fixed and float sliders keep fractions.
    if (control.kind == ControlKind::kInteger && std::floor(key.value) != key.value) {
      throw CliError(option + ": " + ShortestText(key.value) + " is not a whole number");
    }
  }
  return track;
}

// A choice's words, the first for the entry numbered 1.
std::vector<std::string_view> Words(const Control& control) {
  std::vector<std::string_view> words;
  std::string_view all = control.words;
  // Splits at each '|': "brightness|color" gives brightness and color, and text without a bar
  // gives one word, the whole text.
  for (std::size_t bar = all.find('|'); bar != std::string_view::npos; bar = all.find('|')) {
    words.push_back(all.substr(0, bar));
    all.remove_prefix(bar + 1);
  }
  words.push_back(all);
  return words;
}

// Whether text names the word in any case and with any spaces: "Continuous", "DISCRETE1"
// and "Discrete 1", as the host shows the entry, all name discrete1.
bool NamesWord(std::string_view text, std::string_view word) {
  std::size_t k = 0;
  for (const char c : text) {
    if (c == ' ')
      continue;
    // Only the text is lowercased, so this relies on the table's words being written in lower
    // case; a text with letters left after the whole word has matched is refused here, and a
    // shorter one by the final check.
    if (k == word.size() || std::tolower(static_cast<unsigned char>(c)) != word[k])
      return false;
    ++k;
  }
  return k == word.size();
}

std::int32_t ParseChoice(const Control& control, const std::string& option, std::string_view text) {
  const std::vector<std::string_view> words = Words(control);
  std::string expected;
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (NamesWord(text, words[k])) {
      return static_cast<std::int32_t>(k + 1);
    }
    // Builds the list for the message while scanning: "continuous, discrete1 or discrete2" for
    // three words, "brightness or color" for two.
    expected += (k == 0 ? "" : k + 1 == words.size() ? " or " : ", ") + std::string(words[k]);
  }
  throw CliError(option + ": expected " + expected + ", found '" + std::string(text) + "'");
}

Pixel8 ParseColor(const std::string& option, std::string_view text) {
  const auto fail = [&]() -> CliError {
    return CliError(option + ": expected #RRGGBB, #AARRGGBB or r,g,b[,a] (0..255), found '" +
                    std::string(text) + "'");
  };
  // Alpha starts at 255, so #RRGGBB and r,g,b give an opaque colour.
  std::uint8_t channels[4] = {255, 0, 0, 0};  // alpha, red, green, blue
  if (!text.empty() && text.front() == '#') {
    const std::string_view hex = text.substr(1);
    if (hex.size() != 6 && hex.size() != 8)
      throw fail();
    const auto digit = [&](char c) -> unsigned {
      if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
      if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
      if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
      throw fail();
    };
    // Six digits skip the alpha slot and fill red, green and blue; eight fill alpha first, so in
    // #80ff0000 the alpha is 0x80.
    const std::size_t first = hex.size() == 8 ? 0 : 1;
    for (std::size_t i = 0; i < hex.size() / 2; ++i) {
      channels[first + i] =
          static_cast<std::uint8_t>(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]));
    }
  } else {
    // Red, green, blue and an optional alpha last.
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = text.find(',', start);
      const auto value = ReadInt32(text.substr(
          start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
      if (!value || count == 4)
        throw fail();
      if (*value < 0 || *value > 255) {
        throw CliError(option + ": " + std::to_string(*value) + " is out of range 0..255");
      }
      // (count + 1) % 4 sends the first three values to red, green and blue (slots 1 to 3) and a
      // fourth to alpha (slot 0); the count == 4 check above refuses a fifth.
      channels[(count + 1) % 4] = static_cast<std::uint8_t>(*value);
      ++count;
      if (comma == std::string_view::npos)
        break;
      start = comma + 1;
    }
    // Fewer than three values, as in "255,0", are refused.
    if (count < 3)
      throw fail();
  }
  return {channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

std::string RangeText(const Control& control) {
  return ShortestText(control.min) + ".." + ShortestText(control.max);
}

Setting ParseSetting(const Control& control, std::string_view text) {
  const std::string option = std::string("--") + control.option;
  switch (control.kind) {
    case ControlKind::kFixed:
    case ControlKind::kInteger:
    case ControlKind::kFloat:
      return ParseSliderTrack(control, option, text);
    case ControlKind::kChoice:
      return ParseChoice(control, option, text);
    case ControlKind::kColor:
      return ParseColor(option, text);
    case ControlKind::kSwitch:
      if (text != "true" && text != "false") {
        throw CliError(option + ": expected true or false");
      }
      // A switch is stored as an int32 1 or 0, and only the exact lower-case words are taken.
      return std::int32_t{text == "true" ? 1 : 0};
  }
  // Reached only for a kind value outside the enumeration, since every case above returns or
  // throws.
  throw CliError(option + ": not a control");
}

std::string SettingText(const Control& control, const Setting& setting) {
  if (IsSlider(control.kind)) {
    // A slider with keyframes shows only its value at frame 0.
    return ShortestText(std::get<Track>(setting).at(0));
  }
  if (control.kind == ControlKind::kColor) {
    const Pixel8 color = std::get<Pixel8>(setting);
    char text[16];
    // Always eight lower-case hex digits with alpha first, a form that ParseColor takes back.
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", color.alpha, color.red, color.green,
                  color.blue);
    return text;
  }
  const std::int32_t value = std::get<std::int32_t>(setting);
  if (control.kind == ControlKind::kSwitch) {
    return value != 0 ? "true" : "false";
  }
  const std::vector<std::string_view> words = Words(control);
  // A choice number outside 1 to the word count is printed as a number instead of indexing past
  // the words.
  return value >= 1 && static_cast<std::size_t>(value) <= words.size()
             ? std::string(words[static_cast<std::size_t>(value - 1)])
             : std::to_string(value);
}

Setting SettingOf(const Control& control, const ControlValues& values) {
  // KindsMatchFields in the table makes the field's type agree with the row's kind, so an int32
  // field belongs to a fixed or integer slider, a choice or a switch.
  return VisitField(values, control.field, [&control]<class T>(const T& value) -> Setting {
    if constexpr (std::is_same_v<T, std::int32_t>) {
      if (control.kind == ControlKind::kFixed) {
        // A 16.16 value of 3276800 gives 50.0, Time's default in percent.
        return Track(value / 65536.0);
      }
      if (control.kind == ControlKind::kInteger) {
        return Track(value);
      }
      return value;
    } else if constexpr (std::is_same_v<T, double>) {
      return Track(value);
    } else {
      return value;
    }
  });
}

std::int32_t QuantiseToInt32(const Control& control, double value) {
  const double scaled = control.kind == ControlKind::kFixed ? value * 65536.0 : value;
  // Rounds half up: --time 50 gives 50 * 65536 = 3276800, and an integer slider's 2.5 gives 3
  // while -2.5 gives -2.
  return TruncateToInt32(std::floor(scaled + 0.5));
}

ControlValues AnimatedControls::at(std::int32_t frame, const ControlValues& declared) const {
  // Starting from the declared record keeps every field that no given control overwrites, path_id
  // among them.
  ControlValues v = declared;
  for (const Control& control : kControls) {
    const std::optional<Setting>& given = (*this)[control];
    if (!given) {
      continue;
    }
    VisitField(v, control.field, [&]<class T>(T& field) {
      if constexpr (std::is_same_v<T, double>) {
        field = std::get<Track>(*given).at(frame);
      } else if constexpr (std::is_same_v<T, Pixel8>) {
        field = std::get<Pixel8>(*given);
      } else if (IsSlider(control.kind)) {
        field = QuantiseToInt32(control, std::get<Track>(*given).at(frame));
      } else {
        field = std::get<std::int32_t>(*given);
      }
    });
  }
  return v;
}

}  // namespace boxwander::cli
