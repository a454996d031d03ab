#include "validate/check.h"

namespace boxwander::validate {

std::vector<Check> ThreadChecks() {
  return {};
}

}  // namespace boxwander::validate
