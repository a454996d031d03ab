#include "validate/check.h"

namespace boxwander::validate {

std::vector<Check> LifecycleChecks() {
  return {};
}

}  // namespace boxwander::validate
