#include "validate/check.h"

namespace boxwander::validate {

std::vector<Check> FaultChecks() {
  return {};
}

}  // namespace boxwander::validate
