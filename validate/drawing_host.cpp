/*
 * Puts the test mask and the drawing controls on a host; DrawingHost does so to a freshly readied
 * host and hands ownership back to the caller.
 */
#include "validate/drawing_host.h"

namespace boxwander::validate {

void UseDrawingScene(Host& host, std::int32_t width, std::int32_t height) {
  host.paths().set(kMaskId, TestPath(width, height));
  SetControls(host, DrawingControls());
}

std::unique_ptr<Host> DrawingHost(const std::string& modulePath, std::int32_t width,
                                  std::int32_t height) {
  auto host = ReadyHost(modulePath);
  UseDrawingScene(*host, width, height);
  return host;
}

}  // namespace boxwander::validate
