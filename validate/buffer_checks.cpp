#include "validate/check.h"

namespace boxwander::validate {

std::vector<Check> BufferChecks() {
  return {};
}

}  // namespace boxwander::validate
