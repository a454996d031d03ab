/*
 * Reads and writes masks in the exchange JSON form. Parse turns text into a JSON tree, converting
 * library errors into CliError through Fail; ShapeOf checks one object's keys and builds the
 * vertices from the v, i and o lists via Points. ParseMaskTrackJson either treats the root as one
 * still shape or walks a keyframes list, tagging each error with the keyframe's place, and leaves
 * consistency between keyframes to MaskTrack's constructor. WriteMaskJson goes the other way,
 * writing every key.
 */
#include "cli/paths/mask_json.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/common/cli_error.h"
#include "cli/common/json_error.h"
#include "cli/common/number_text.h"

namespace boxwander::cli {
namespace {

using shapes::ShapePoint;

[[noreturn]] void Fail(const std::string& what) {
  throw CliError("mask JSON: " + what);
}

std::vector<ShapePoint> Points(const nlohmann::json& list, const char* key) {
  if (!list.is_array())
    Fail(std::string("\"") + key + "\" is not a list");
  std::vector<ShapePoint> points;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& pair = list[i];
    const std::string where = std::string("\"") + key + "\"[" + std::to_string(i) + "]";
    // Each entry must be exactly a two-element array of numbers; integers are accepted and read as
    // doubles.
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) {
      Fail(where + " is not a pair of numbers");
    }
    const ShapePoint p{pair[0].get<double>(), pair[1].get<double>()};
    // Any non-finite result of the conversion is refused, so only finite coordinates reach the
    // shape.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      Fail(where + " is out of range");
    points.push_back(p);
  }
  return points;
}

nlohmann::json Parse(std::string_view text) {
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    Fail(JsonErrorText(e));
  }
}

shapes::MaskShape ShapeOf(const nlohmann::json& root, bool keyframe) {
  if (!root.is_object())
    Fail("expected an object with \"v\", \"i\", \"o\" and \"c\"");
  for (const auto& item : root.items()) {
    const std::string& key = item.key();
    // "frame" is tolerated only inside a keyframe, where ParseMaskTrackJson has already read it; a
    // still shape holding "frame" is refused.
    if (key != "v" && key != "i" && key != "o" && key != "c" && !(keyframe && key == "frame")) {
      Fail("unknown key \"" + key + "\"; expected \"v\", \"i\", \"o\"" +
           (keyframe ? ", \"c\" or \"frame\"" : " or \"c\""));
    }
  }
  if (!root.contains("v"))
    Fail("missing \"v\", the list of vertices");
  const std::vector<ShapePoint> vertices = Points(root.at("v"), "v");
  if (vertices.empty())
    Fail("\"v\" holds no vertex");
  // Handle lists start as zero vectors of the vertex count, so a missing "i" or "o" means straight
  // pieces; a given list must match "v" in length, e.g. three vertices with two "i" entries fails.
  std::vector<ShapePoint> in(vertices.size());
  std::vector<ShapePoint> out(vertices.size());
  for (const auto& [key, handles] : {std::pair{"i", &in}, std::pair{"o", &out}}) {
    if (!root.contains(key))
      continue;
    *handles = Points(root.at(key), key);
    if (handles->size() != vertices.size()) {
      Fail(std::string("\"") + key + "\" has " +
           CountText(static_cast<std::int64_t>(handles->size()), "entry", "entries") +
           ", \"v\" has " + std::to_string(vertices.size()));
    }
  }
  shapes::MaskShape shape;
  shape.closed = true;
  if (root.contains("c")) {
    if (!root.at("c").is_boolean())
      Fail("\"c\" is not true or false");
    shape.closed = root.at("c").get<bool>();
  }
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    shape.vertices.push_back({vertices[k], in[k], out[k]});
  }
  return shape;
}

}  // namespace

shapes::MaskShape ParseMaskJson(std::string_view text) {
  return ShapeOf(Parse(text), false);
}

shapes::MaskTrack ParseMaskTrackJson(std::string_view text) {
  const nlohmann::json root = Parse(text);
  if (!root.is_object() || !root.contains("keyframes"))
    return shapes::MaskTrack(ShapeOf(root, false));
  // size() counts the object's keys, so any key beside "keyframes" is refused.
  if (root.size() != 1)
    Fail("\"keyframes\" stands alone: the shapes are inside it");
  const nlohmann::json& list = root.at("keyframes");
  if (!list.is_array() || list.empty())
    Fail("\"keyframes\" is not a list of keyframes");
  std::vector<shapes::MaskKey> keys;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const nlohmann::json& key = list[k];
    const std::string where = "\"keyframes\"[" + std::to_string(k) + "]";
    if (!key.is_object() || !key.contains("frame"))
      Fail(where + " has no \"frame\"");
    const nlohmann::json& frame = key.at("frame");
    // Unsigned values are tested only against INT32_MAX, signed ones against both bounds; a number
    // such as 1.5 is neither integer kind and fails. Example: 3000000000 parses as unsigned and
    // exceeds INT32_MAX, so it is refused.
    const bool whole = frame.is_number_unsigned()
                           ? frame.get<std::uint64_t>() <= std::uint64_t{INT32_MAX}
                           : frame.is_number_integer() && frame.get<std::int64_t>() >= INT32_MIN &&
                                 frame.get<std::int64_t>() <= INT32_MAX;
    if (!whole)
      Fail(where + ": \"frame\" is not a whole frame number");
    try {
      // Reading as int64 and narrowing keeps the value, since `whole` already limited it to the
      // int32 range.
      keys.push_back({static_cast<std::int32_t>(frame.get<std::int64_t>()), ShapeOf(key, true)});
    } catch (const CliError& e) {
      // Adds the keyframe's place to a shape error, e.g. "... (in "keyframes"[2])".
      throw CliError(std::string(e.what()) + " (in " + where + ")");
    }
  }
  try {
    // MaskTrack's constructor reports the keyframes it refuses as std::invalid_argument; that text
    // becomes the same "mask JSON:" error.
    return shapes::MaskTrack(std::move(keys));
  } catch (const std::invalid_argument& e) {
    Fail(e.what());
  }
}

std::string WriteMaskJson(const shapes::MaskShape& shape) {
  nlohmann::json v = nlohmann::json::array();
  nlohmann::json i = nlohmann::json::array();
  nlohmann::json o = nlohmann::json::array();
  for (const shapes::MaskVertex& vertex : shape.vertices) {
    v.push_back({vertex.position.x, vertex.position.y});
    i.push_back({vertex.in.x, vertex.in.y});
    o.push_back({vertex.out.x, vertex.out.y});
  }
  const nlohmann::json root = {{"v", v}, {"i", i}, {"o", o}, {"c", shape.closed}};
  // dump() without an indent writes the whole mask on one compact line.
  return root.dump();
}

}  // namespace boxwander::cli
