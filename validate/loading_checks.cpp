#include "validate/check.h"

namespace boxwander::validate {

std::vector<Check> LoadingChecks() {
  return {};
}

}  // namespace boxwander::validate
