#pragma once

// The effect's controls as the tool knows them before any module is loaded: one row per
// control. The options and their help, the checks while parsing, the render plan, the
// workers' arguments, the module session's bindings and the preview all read this table;
// adding a control is adding its row. A test holds every row against the parameter the
// module declares: name, type, range, display and default.

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <variant>

#include "render/pre_render_data.h"

namespace boxwander::cli {

// How the host stores a control, which decides how its option reads and how a value is
// quantised.
enum class ControlKind {
  kFixed,    // fixed-point slider, 16.16: values to the nearest 1/65536
  kInteger,  // integer slider: whole numbers given, interpolated values to the nearest
  kFloat,    // float slider: the double as given
  kChoice,   // popup: one of the option's words, stored as its number from 1
  kColor,    // colour: #RRGGBB, #AARRGGBB or r,g,b[,a], 0..255 each
  kSwitch,   // checkbox: a flag on the command line, on when given; stored as 0 or 1
};

// Sliders take a number, or keyframes.
constexpr bool IsSlider(ControlKind kind) noexcept {
  return kind == ControlKind::kFixed || kind == ControlKind::kInteger ||
         kind == ControlKind::kFloat;
}

struct Control {
  const char* option;  // without the leading "--"
  const char* name;    // the parameter's name as the module declares it
  ControlKind kind;
  double min = 0;  // sliders: the valid range, in the control's own units
  double max = 0;
  const char* unit = "";        // sliders: "%" for percentages
  const char* words = nullptr;  // choices: the option's word for each entry, "a|b|c"
  // As the option takes it; the module's declared default, which is what a control not
  // given keeps (the tool takes it from the module, as a host does).
  const char* defaultValue = "";
  ControlField field{};  // where its value lives in the record of control values
  const char* meaning;   // what it does, in one line for the user; the help shows it
  // The heading it stands under in the help and on the controls page: Animation, Chain,
  // Edge or Compositing.
  const char* group;
};

// In the order the module declares them.
inline constexpr auto kControls = std::to_array<Control>({
    {.option = "mode",
     .name = "Mode",
     .kind = ControlKind::kChoice,
     .words = "continuous|discrete1|discrete2",
     .defaultValue = "continuous",
     .field = &ControlValues::mode,
     .meaning = "How Time paces the chain, seen only while Time moves (at 50 % all three show "
                "the whole chain): continuous by width, the rectangle at the boundary shown in "
                "part; discrete1 by width, whole rectangles; discrete2 by count",
     .group = "Animation"},
    {.option = "time",
     .name = "Time",
     .kind = ControlKind::kFixed,
     .min = 0,
     .max = 100,
     .unit = "%",
     .defaultValue = "50",
     .field = &ControlValues::time_fixed,
     .meaning = "Animates the chain: from 0 to 50 % the rectangles appear along the path, "
                "from 50 to 100 % they disappear in the same order; none at 0 and 100 %",
     .group = "Animation"},
    {.option = "max-width",
     .name = "Max Width",
     .kind = ControlKind::kInteger,
     .min = 2,
     .max = 5000,
     .defaultValue = "50",
     .field = &ControlValues::max_width,
     .meaning = "Largest rectangle width, in layer pixels; the height follows from W/H",
     .group = "Chain"},
    {.option = "min-width",
     .name = "Min Width",
     .kind = ControlKind::kFixed,
     .min = 0,
     .max = 100,
     .unit = "%",
     .defaultValue = "10",
     .field = &ControlValues::min_width_fixed,
     .meaning = "Smallest rectangle width, in percent of Max Width; widths fall at random "
                "between the two",
     .group = "Chain"},
    {.option = "wh",
     .name = "W/H",
     .kind = ControlKind::kFloat,
     .min = -1,
     .max = 1,
     .defaultValue = "0",
     .field = &ControlValues::wh,
     .meaning = "Rectangle shape, width over height as a power of ten: 0 square, 1 ten times "
                "as wide as tall, -1 ten times as tall as wide",
     .group = "Chain"},
    {.option = "wh-variance",
     .name = "W/H Variance",
     .kind = ControlKind::kFixed,
     .min = 0,
     .max = 100,
     .unit = "%",
     .defaultValue = "0",
     .field = &ControlValues::wh_variance_fixed,
     .meaning = "Random change of each rectangle's W/H, in percent of a power of ten: at "
                "100 % a shape varies up to ten times wider or taller",
     .group = "Chain"},
    {.option = "edge-thickness",
     .name = "Edge Thickness",
     .kind = ControlKind::kInteger,
     .min = 1,
     .max = 100,
     .defaultValue = "1",
     .field = &ControlValues::edge_thickness,
     .meaning = "Width of the edge band along each rectangle's four sides, in layer pixels",
     .group = "Edge"},
    {.option = "edge-mode",
     .name = "Edge Mode",
     .kind = ControlKind::kChoice,
     .words = "brightness|color",
     .defaultValue = "brightness",
     .field = &ControlValues::edge_mode,
     .meaning = "What colours the edge band: brightness, the rectangle's own colour made "
                "brighter or darker by Edge Brightness; color, the flat Edge Color",
     .group = "Edge"},
    {.option = "edge-brightness",
     .name = "Edge Brightness",
     .kind = ControlKind::kFloat,
     .min = 0,
     .max = 10,
     .defaultValue = "1",
     .field = &ControlValues::edge_brightness,
     .meaning = "Edge band brightness in Edge Mode brightness, 2^B - 1 times the rectangle's: "
                "1 the same, 0 black, 2 three times as bright",
     .group = "Edge"},
    {.option = "edge-color",
     .name = "Edge Color",
     .kind = ControlKind::kColor,
     .defaultValue = "#ffffffff",
     .field = &ControlValues::edge_color,
     .meaning = "Edge band colour in Edge Mode color; its alpha is not used, the band keeps "
                "the rectangle's",
     .group = "Edge"},
    {.option = "invert",
     .name = "Invert",
     .kind = ControlKind::kSwitch,
     .defaultValue = "false",
     .field = &ControlValues::invert,
     .meaning = "Exchanges the colours of the edge band and the inside",
     .group = "Edge"},
    {.option = "seed",
     .name = "Seed",
     .kind = ControlKind::kInteger,
     .min = 0,
     .max = 50000,
     .defaultValue = "0",
     .field = &ControlValues::seed,
     .meaning = "Starts the random widths and shapes: another seed, another chain",
     .group = "Chain"},
    {.option = "on-original",
     .name = "On Original",
     .kind = ControlKind::kSwitch,
     .defaultValue = "false",
     .field = &ControlValues::on_original,
     .meaning = "Draws the chain over the layer; off, over transparent black",
     .group = "Compositing"},
});

inline constexpr std::size_t kControlCount = kControls.size();

// The row's position in kControls; control must be a row of the table.
constexpr std::size_t RowOf(const Control& control) noexcept {
  return static_cast<std::size_t>(&control - kControls.data());
}

// The row with this option, or null.
constexpr const Control* FindControl(std::string_view option) noexcept {
  for (const Control& c : kControls) {
    if (option == c.option) {
      return &c;
    }
  }
  return nullptr;
}

// The row whose value lives in field, for code that means one control in particular; a
// field that no row has does not compile.
consteval const Control& ControlOf(ControlField field) {
  for (const Control& c : kControls) {
    if (c.field == field) {
      return c;
    }
  }
  throw "no control has this field";
}

// One value per control, reached by its row.
template <class T>
class PerControl {
 public:
  T& operator[](const Control& control) noexcept { return values_[RowOf(control)]; }
  const T& operator[](const Control& control) const noexcept { return values_[RowOf(control)]; }

 private:
  std::array<T, kControlCount> values_{};
};

// Each kind's value lives in a field of the type the host stores it in.
consteval bool KindsMatchFields() {
  for (const Control& c : kControls) {
    const bool fits = std::visit(
        [&c]<class T>(T ControlValues::*) {
          if constexpr (std::is_same_v<T, Pixel8>) {
            return c.kind == ControlKind::kColor;
          } else if constexpr (std::is_same_v<T, double>) {
            return c.kind == ControlKind::kFloat;
          } else {
            return c.kind != ControlKind::kColor && c.kind != ControlKind::kFloat;
          }
        },
        c.field);
    if (!fits || (c.kind == ControlKind::kChoice) != (c.words != nullptr)) {
      return false;
    }
  }
  return true;
}
static_assert(KindsMatchFields());

}  // namespace boxwander::cli
