#pragma once

// The values a sweep gives each control the module declares: read from the definitions
// parameter setup handed the host, so the ranges are the module's own.

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "minihost/param_store.h"

namespace boxwander::validate {

// One value of one parameter, with what it stands for ("minimum", "sample").
struct ControlPoint {
  PF_ParamIndex index = 0;
  std::string label;
  minihost::ParamValue value;
};

// Controls set together, named for the report ("Max Width at its maximum 5000").
struct ControlSetting {
  std::string name;
  std::vector<std::pair<PF_ParamIndex, minihost::ParamValue>> values;
};

// The parameter's value as the report shows it ("5000", "0.25", "(255, 0, 0, 255)").
std::string DescribeValue(const minihost::ParamValue& value);

// The declared parameter's valid minimum, valid maximum, default and `samples` values drawn
// between them, in that order (a default at a limit stands twice). A path parameter's limits are no
// mask (0) and the mask maskId; a popup's its first and last choice; a colour's black and white,
// alpha included.
std::vector<ControlPoint> ControlPoints(const minihost::ParamStore& params, PF_ParamIndex index,
                                        PF_PathID maskId, int samples, std::mt19937_64& random);

// Each declared control alone at each of its points (each value once), the others left as
// they are.
std::vector<ControlSetting> EachControlAlone(const minihost::ParamStore& params, PF_PathID maskId,
                                             int samples, std::mt19937_64& random);

// Every control at once: all at their minimum, all at their maximum, all at their default,
// `mixes` settings where each control takes one of its points at random, and `samples`
// settings of values drawn between the limits. The mask stays chosen throughout, so that
// every setting has a path to walk.
std::vector<ControlSetting> ControlsTogether(const minihost::ParamStore& params, PF_PathID maskId,
                                             int samples, int mixes, std::mt19937_64& random);

}  // namespace boxwander::validate
