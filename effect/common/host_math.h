#pragma once

#include <cmath>

#include "common/correctly_rounded_hypot.h"
#include "common/portable_pow.h"

namespace boxwander {

using PowFn = double (*)(double, double);
using HypotFn = double (*)(double, double);

// The math functions the chain and the edge colours take from the host: inside a host its
// own pow and hypot, so that the module computes with the host's results; elsewhere (null)
// the same portable pow and correctly rounded hypot that our host serves, so that the core
// computes the same chain and edges on every platform.
struct HostMath {
  PowFn pow = nullptr;
  HypotFn hypot = nullptr;

  double Pow(double x, double y) const { return pow != nullptr ? pow(x, y) : PortablePow(x, y); }
  double Hypot(double x, double y) const {
    return hypot != nullptr ? hypot(x, y) : CorrectlyRoundedHypot(x, y);
  }
};

}  // namespace boxwander
