/*
 * Turns one frame's placed chain into indented JSON text, with an array of the chain's rectangle
 * records in order.
 */
#include "cli/rects_json.h"

#include <nlohmann/json.hpp>

namespace boxwander::cli {

std::string ChainJson(const PlacedChain& placed, std::int32_t frame) {
  const Chain& chain = placed.chain;
  nlohmann::json rects = nlohmann::json::array();
  for (const RectRecord& r : chain.rects) {
    rects.push_back({{"anchor", {r.anchorX, r.anchorY}},
                     {"center", {r.centerX, r.centerY}},
                     {"halfWidth", r.halfWidth},
                     {"halfHeight", r.halfHeight}});
  }
  // nlohmann's default object type sorts keys alphabetically, so the fields do not come out in the
  // order written here.
  const nlohmann::json root = {{"frame", frame},
                               {"rectCount", chain.rectCount},
                               {"halfWidthTotal", chain.halfWidthTotal},
                               {"error", placed.error},
                               {"rects", rects}};
  // The trailing newline ends the file's last line.
  return root.dump(1) + "\n";
}

}  // namespace boxwander::cli
