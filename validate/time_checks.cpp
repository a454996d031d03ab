#include "validate/check.h"

namespace boxwander::validate {

std::vector<Check> TimeChecks() {
  return {};
}

}  // namespace boxwander::validate
