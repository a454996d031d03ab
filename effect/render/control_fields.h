#pragma once

#include <array>
#include <cstddef>
#include <type_traits>
#include <variant>

#include "params/param_index.h"
#include "params/param_table.h"
#include "render/pre_render_data.h"

namespace boxwander {

// One control as smart pre-render reads it: its parameter and where its value goes.
struct ControlFieldOf {
  ParamIndex index;
  ControlField field;  // of the type the host stores the parameter's value in
};

// Every control, in the order smart pre-render checks them out at the frame's time.
inline constexpr auto kControlFields = std::to_array<ControlFieldOf>({
    {ParamIndex::Path, &ControlValues::path_id},
    {ParamIndex::Mode, &ControlValues::mode},
    {ParamIndex::MaxWidth, &ControlValues::max_width},
    {ParamIndex::MinWidth, &ControlValues::min_width_fixed},
    {ParamIndex::EdgeThickness, &ControlValues::edge_thickness},
    {ParamIndex::EdgeBrightness, &ControlValues::edge_brightness},
    {ParamIndex::OnOriginal, &ControlValues::on_original},
    {ParamIndex::Seed, &ControlValues::seed},
    {ParamIndex::EdgeMode, &ControlValues::edge_mode},
    {ParamIndex::EdgeColor, &ControlValues::edge_color},
    {ParamIndex::Invert, &ControlValues::invert},
    {ParamIndex::Time, &ControlValues::time_fixed},
    {ParamIndex::WidthHeight, &ControlValues::wh},
    {ParamIndex::WidthHeightVariance, &ControlValues::wh_variance_fixed},
});

// The parameter type a control is declared with.
constexpr PF_ParamType DeclaredType(ParamIndex index) noexcept {
  return kParamSpecs[static_cast<std::size_t>(ToInt(index) - 1)].type;
}

// Every declared control stands in the table once, and its field holds the type its
// parameter's value has.
consteval bool EveryControlOnceInItsType() {
  if (kControlFields.size() != kParamSpecs.size()) {
    return false;
  }
  std::array<bool, kParamSpecs.size()> seen{};
  for (const ControlFieldOf& c : kControlFields) {
    const auto i = static_cast<std::size_t>(ToInt(c.index) - 1);
    if (i >= seen.size() || seen[i]) {
      return false;
    }
    seen[i] = true;
    const PF_ParamType t = DeclaredType(c.index);
    const bool fits = std::visit(
        [t]<class T>(T ControlValues::*) {
          if constexpr (std::is_same_v<T, Pixel8>) {
            return t == PF_Param_COLOR;
          } else if constexpr (std::is_same_v<T, double>) {
            return t == PF_Param_FLOAT_SLIDER;
          } else {
            return t == PF_Param_SLIDER || t == PF_Param_FIX_SLIDER || t == PF_Param_POPUP ||
                   t == PF_Param_CHECKBOX || t == PF_Param_PATH;
          }
        },
        c.field);
    if (!fits) {
      return false;
    }
  }
  return true;
}
static_assert(EveryControlOnceInItsType());

}  // namespace boxwander
