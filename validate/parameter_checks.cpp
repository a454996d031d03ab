#include "validate/check.h"

namespace boxwander::validate {

std::vector<Check> ParameterChecks() {
  return {};
}

}  // namespace boxwander::validate
