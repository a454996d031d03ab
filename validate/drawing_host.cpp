#include "validate/drawing_host.h"

namespace boxwander::validate {

std::unique_ptr<Host> DrawingHost(const std::string& modulePath, std::int32_t width,
                                  std::int32_t height) {
  auto host = ReadyHost(modulePath);
  host->paths().set(kMaskId, TestPath(width, height));
  SetControls(*host, DrawingControls());
  return host;
}

}  // namespace boxwander::validate
