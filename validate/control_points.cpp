/*
 * Derives the values a sweep gives each declared parameter from the module's own definitions:
 * limits, default and seeded samples. EachControlAlone tries each control's points one at a time,
 * dropping repeated values; ControlsTogether sets every control at once, picking each control's
 * point by label, by sample index or at random, with the path always forced to the mask. All draws
 * share one generator, so the order of calls decides which values a seed yields.
 */
#include "validate/control_points.h"

#include <cstdio>
#include <optional>
#include <variant>

namespace boxwander::validate {
namespace {

using minihost::ParamStore;
using minihost::ParamValue;

// Our own mapping of the generator's bits, so that a seed draws the same values with every
// standard library.
std::int64_t Between(std::mt19937_64& random, std::int64_t lo, std::int64_t hi) {
  // An empty or reversed range returns lo without drawing, so no bits are consumed.
  if (hi <= lo) {
    return lo;
  }
  // span counts both ends: 0..255 gives 256, and the modulo keeps every result within lo..hi.
  const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
  return lo + static_cast<std::int64_t>(random() % span);
}

double Between(std::mt19937_64& random, double lo, double hi) {
  // The top 53 bits times 2^-53 give a unit in [0, 1) whose steps are all exact in a double.
  const double unit = static_cast<double>(random() >> 11) * 0x1p-53;
  return lo + (hi - lo) * unit;
}

std::int32_t Int32Between(std::mt19937_64& random, std::int32_t lo, std::int32_t hi) {
  return static_cast<std::int32_t>(Between(random, std::int64_t{lo}, std::int64_t{hi}));
}

std::uint8_t ByteAt(std::mt19937_64& random) {
  return static_cast<std::uint8_t>(Between(random, std::int64_t{0}, std::int64_t{255}));
}

bool SameValue(const ParamValue& a, const ParamValue& b) {
  // Values of different alternatives never match, even an int32 1 and a double 1.0.
  if (a.index() != b.index()) {
    return false;
  }
  if (const auto* p = std::get_if<PF_Pixel>(&a)) {
    const auto& q = std::get<PF_Pixel>(b);
    return p->alpha == q.alpha && p->red == q.red && p->green == q.green && p->blue == q.blue;
  }
  if (const auto* d = std::get_if<double>(&a)) {
    return *d == std::get<double>(b);
  }
  return std::get<std::int32_t>(a) == std::get<std::int32_t>(b);
}

// The limits, default and one drawn value of a parameter, by its declared type.
struct Range {
  ParamValue minimum, maximum, dephault;
};

// Nothing for a type the sweep does not know how to vary.
std::optional<Range> RangeOf(const PF_ParamDef& d, PF_PathID maskId) {
  switch (d.param_type) {
    case PF_Param_SLIDER:
      return Range{d.u.sd.valid_min, d.u.sd.valid_max, d.u.sd.dephault};
    case PF_Param_FIX_SLIDER:
      return Range{d.u.fd.valid_min, d.u.fd.valid_max, d.u.fd.dephault};
    case PF_Param_FLOAT_SLIDER:
      return Range{double{d.u.fs_d.valid_min}, double{d.u.fs_d.valid_max},
                   double{d.u.fs_d.dephault}};
    case PF_Param_POPUP:
      // Popup choices count from 1: a popup of 4 choices ranges 1..4.
      return Range{std::int32_t{1}, std::int32_t{d.u.pd.num_choices},
                   std::int32_t{d.u.pd.dephault}};
    case PF_Param_CHECKBOX:
      return Range{std::int32_t{0}, std::int32_t{1}, std::int32_t{d.u.bd.dephault != 0}};
    case PF_Param_COLOR:
      return Range{PF_Pixel{0, 0, 0, 0}, PF_Pixel{255, 255, 255, 255}, d.u.cd.dephault};
    case PF_Param_PATH:
      // 0 stands for no mask; maskId is the only other value offered.
      return Range{std::int32_t{0}, std::int32_t{maskId}, std::int32_t{d.u.path_d.dephault}};
    default:
      return std::nullopt;
  }
}

ParamValue Sample(const PF_ParamDef& d, const Range& r, std::mt19937_64& random) {
  if (d.param_type == PF_Param_COLOR) {
    // Braced initialisation evaluates left to right, so the four draws fill alpha, red, green,
    // blue in that order with every compiler.
    return PF_Pixel{ByteAt(random), ByteAt(random), ByteAt(random), ByteAt(random)};
  }
  // A path sample makes no draw, so the bits left for later parameters do not depend on it.
  if (d.param_type == PF_Param_PATH) {
    return r.maximum;  // a path has no values between none and the mask
  }
  // Only the minimum's alternative decides: a double minimum draws a double, anything else is read
  // as int32, so the maximum must hold the same alternative.
  if (const auto* lo = std::get_if<double>(&r.minimum)) {
    return Between(random, *lo, std::get<double>(r.maximum));
  }
  return Int32Between(random, std::get<std::int32_t>(r.minimum), std::get<std::int32_t>(r.maximum));
}

std::string NameOf(const ParamStore& params, PF_ParamIndex index) {
  return params.def(index).name;
}

// Returns the point with the label after skipping nth earlier ones: nth 1 finds the second
// "sample"; null when there are fewer.
const ControlPoint* Labelled(const std::vector<ControlPoint>& points, const std::string& label,
                             std::size_t nth = 0) {
  for (const ControlPoint& p : points) {
    // nth counts down only on a label match, since && short-circuits.
    if (p.label == label && nth-- == 0) {
      return &p;
    }
  }
  return nullptr;
}

}  // namespace

std::string DescribeValue(const ParamValue& value) {
  char text[64];
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(*i));
  } else if (const auto* d = std::get_if<double>(&value)) {
    // Seventeen significant digits tell any two doubles apart, so 0.1 prints as
    // 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", *d);
  } else {
    const auto& p = std::get<PF_Pixel>(value);
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", p.alpha, p.red, p.green, p.blue);
  }
  return text;
}

std::vector<ControlPoint> ControlPoints(const ParamStore& params, PF_ParamIndex index,
                                        PF_PathID maskId, int samples, std::mt19937_64& random) {
  const PF_ParamDef& d = params.def(index);
  const std::optional<Range> range = RangeOf(d, maskId);
  // A type RangeOf does not know gives no points, so such a control is left out of every setting.
  if (!range) {
    return {};
  }
  const Range& r = *range;
  std::vector<ControlPoint> points{
      {index, "minimum", r.minimum}, {index, "maximum", r.maximum}, {index, "default", r.dephault}};
  for (int i = 0; i < samples; ++i) {
    points.push_back({index, "sample", Sample(d, r, random)});
  }
  return points;
}

std::vector<ControlSetting> EachControlAlone(const ParamStore& params, PF_PathID maskId,
                                             int samples, std::mt19937_64& random) {
  std::vector<ControlSetting> settings;
  for (PF_ParamIndex i = 1; i <= params.count(); ++i) {
    std::vector<ControlPoint> done;
    // Each control draws from the shared generator in index order, so a control added earlier
    // shifts every later sample.
    for (const ControlPoint& p : ControlPoints(params, i, maskId, samples, random)) {
      bool repeat = false;
      // Repeats are found per control and the first label wins: a default equal to the minimum is
      // tried once, as "minimum".
      for (const ControlPoint& q : done) {
        repeat = repeat || SameValue(p.value, q.value);
      }
      if (repeat) {
        continue;
      }
      done.push_back(p);
      settings.push_back({NameOf(params, i) + " at its " + p.label + " " + DescribeValue(p.value),
                          {{i, p.value}}});
    }
  }
  return settings;
}

std::vector<ControlSetting> ControlsTogether(const ParamStore& params, PF_PathID maskId,
                                             int samples, int mixes, std::mt19937_64& random) {
  std::vector<std::vector<ControlPoint>> points;
  // Every control's samples are drawn here, before the random mixes below make their draws.
  for (PF_ParamIndex i = 1; i <= params.count(); ++i) {
    std::vector<ControlPoint> ps = ControlPoints(params, i, maskId, samples, random);
    if (!ps.empty()) {
      points.push_back(std::move(ps));
    }
  }
  // The mask stays chosen; every other control takes the point pick() gives.
  const auto together = [&](std::string name, bool listValues, const auto& pick) {
    ControlSetting s{std::move(name), {}};
    for (const std::vector<ControlPoint>& ps : points) {
      const PF_ParamIndex index = ps.front().index;
      // pick always finds a point: every list holds one minimum, maximum and default and exactly
      // samples sample points.
      const ControlPoint* p = pick(ps);
      const ParamValue v = params.def(index).param_type == PF_Param_PATH
                               ? ParamValue{std::int32_t{maskId}}
                               : p->value;
      s.values.emplace_back(index, v);
      if (listValues) {
        s.name +=
            (s.values.size() == 1 ? ": " : ", ") + NameOf(params, index) + " " + DescribeValue(v);
      }
    }
    return s;
  };
  std::vector<ControlSetting> settings;
  for (const char* label : {"minimum", "maximum", "default"}) {
    settings.push_back(
        together(std::string("every control at its ") + label, false,
                 [&](const std::vector<ControlPoint>& ps) { return Labelled(ps, label); }));
  }
  for (int k = 0; k < samples; ++k) {
    settings.push_back(together("every control between its limits " + std::to_string(k + 1), true,
                                [&](const std::vector<ControlPoint>& ps) {
                                  return Labelled(ps, "sample", static_cast<std::size_t>(k));
                                }));
  }
  for (int k = 0; k < mixes; ++k) {
    settings.push_back(
        together("controls mixed at random " + std::to_string(k + 1), true,
                 [&](const std::vector<ControlPoint>& ps) {
                   // One draw per control picks among its points: with one sample, each of the
                   // four is equally likely.
                   return &ps[static_cast<std::size_t>(
                       Between(random, std::int64_t{0}, static_cast<std::int64_t>(ps.size()) - 1))];
                 }));
  }
  return settings;
}

}  // namespace boxwander::validate
