/*
 * Converts between the effect's record of control values and the host's ParamValue: VisitField
 * selects the field, and only Pixel8 is rearranged to or from PF_Pixel, in alpha, red, green, blue
 * order; every other type passes through unchanged.
 */
#include "minihost/control_value.h"

#include <type_traits>

namespace boxwander::minihost {

ParamValue HostValueOf(const ControlValues& values, ControlField field) {
  return VisitField(values, field, []<class T>(const T& value) -> ParamValue {
    if constexpr (std::is_same_v<T, Pixel8>) {
      return PF_Pixel{value.alpha, value.red, value.green, value.blue};
    } else {
      return value;
    }
  });
}

void StoreHostValue(ControlValues& values, ControlField field, const ParamValue& value) {
  VisitField(values, field, [&value]<class T>(T& target) {
    if constexpr (std::is_same_v<T, Pixel8>) {
      const PF_Pixel p = std::get<PF_Pixel>(value);
      target = {p.alpha, p.red, p.green, p.blue};
    } else {
      target = std::get<T>(value);
    }
  });
}

}  // namespace boxwander::minihost
