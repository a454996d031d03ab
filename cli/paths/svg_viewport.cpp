/*
 * Turns SVG length, viewBox and preserveAspectRatio text into user-space numbers and an Affine.
 * ParseLength and ParseViewBox read through SvgScanner and turn its errors into a CliError quoting
 * the text, and ViewBoxTransform maps a viewBox onto a viewport rectangle as a scale and offset.
 */
#include "cli/paths/svg_viewport.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/common/cli_error.h"
#include "cli/paths/svg_scanner.h"

namespace boxwander::cli {

double SvgViewport::diagonal() const {
  // The root mean square of width and height: 300 by 400 gives sqrt(125000), about 353.6.
  return std::sqrt((width * width + height * height) / 2.0);
}

double ParseLength(std::string_view text, const SvgViewport& viewport, LengthAxis axis) {
  // A space between number and unit is kept, so "10 px" fails as an unknown unit.
  const std::string_view t = TrimSpaces(text);
  SvgScanner in(t, "length");
  double number = 0.0;
  try {
    number = in.number();
    // CSS numbers, unlike path data, need digits after a point: renderers refuse "10.".
    if (t[in.position() - 1] == '.')
      in.fail("a digit after the point");
  } catch (const SvgSyntaxError&) {
    throw CliError("'" + std::string(text) + "' is not a length");
  }
  const std::string_view unit = t.substr(in.position());
  double factor = 1.0;
  if (unit.empty() || unit == "px") {
    factor = 1.0;
  } else if (unit == "in") {
    factor = 96.0;
  } else if (unit == "cm") {
    factor = 96.0 / 2.54;
  } else if (unit == "mm") {
    factor = 96.0 / 25.4;
  } else if (unit == "pt") {
    factor = 96.0 / 72.0;
  } else if (unit == "pc") {
    factor = 16.0;
  } else if (unit == "em") {
    factor = 12.0;
  } else if (unit == "ex") {
    factor = 6.0;
  } else if (unit == "%") {
    // "50%" along the horizontal axis of a 300-wide viewport is 50 × 3 = 150.
    factor = (axis == LengthAxis::kHorizontal ? viewport.width
              : axis == LengthAxis::kVertical ? viewport.height
                                              : viewport.diagonal()) /
             100.0;
  } else {
    throw CliError("'" + std::string(text) + "' is not a length (unknown unit)");
  }
  const double value = number * factor;
  // The number alone may be finite while its product with the factor is not.
  if (!std::isfinite(value))
    throw CliError("'" + std::string(text) + "' is out of range");
  return value;
}

ViewBox ParseViewBox(std::string_view text) {
  const std::string malformed = "viewBox \"" + std::string(text) + "\" is not four numbers";
  std::vector<double> v;
  try {
    v = SvgScanner(text, "list").numbers();
  } catch (const SvgSyntaxError&) {
    throw CliError(malformed);
  }
  if (v.size() != 4)
    throw CliError(malformed);
  if (v[2] < 0.0 || v[3] < 0.0)
    throw CliError("viewBox \"" + std::string(text) + "\" has a negative size");
  return {v[0], v[1], v[2], v[3]};
}

Affine ViewBoxTransform(const ViewBox& box, double x, double y, double width, double height,
                        std::string_view preserveAspectRatio) {
  std::istringstream words{std::string(preserveAspectRatio)};
  std::string align = "xMidYMid";
  std::string fit = "meet";
  std::string word;
  std::vector<std::string> list;
  while (words >> word)
    list.push_back(word);
  std::size_t k = 0;
  if (k < list.size() && list[k] == "defer")
    ++k;  // only meaningful on <image>
  if (k < list.size())
    align = list[k++];
  if (k < list.size())
    fit = list[k++];
  static const char* const kAligns[] = {"none",     "xMinYMin", "xMidYMin", "xMaxYMin", "xMinYMid",
                                        "xMidYMid", "xMaxYMid", "xMinYMax", "xMidYMax", "xMaxYMax"};
  const bool alignOk =
      std::find(std::begin(kAligns), std::end(kAligns), align) != std::end(kAligns);
  // A word left after the fit, as in "xMidYMid meet extra", leaves k short of the list's size.
  if (!alignOk || (fit != "meet" && fit != "slice") || k != list.size()) {
    throw CliError("preserveAspectRatio \"" + std::string(preserveAspectRatio) +
                   "\" is not an alignment with an optional meet or slice");
  }
  double sx = width / box.width;
  double sy = height / box.height;
  if (align != "none") {
    // Fitting 100 by 50 into 200 by 200 gives sx 2 and sy 4; meet takes 2, slice takes 4.
    sx = sy = fit == "meet" ? std::min(sx, sy) : std::max(sx, sy);
  }
  double tx = x - box.x * sx;
  double ty = y - box.y * sy;
  if (align != "none") {
    // align was checked against kAligns, so characters 1 to 3 and 5 to 7 are the Min, Mid or Max
    // of each axis.
    const std::string xAlign = align.substr(1, 3);
    const std::string yAlign = align.substr(5, 3);
    const double spareX = width - box.width * sx;
    // Continuing with meet: spareX is 0 and spareY is 100, so xMidYMid adds 50 to ty.
    const double spareY = height - box.height * sy;
    tx += xAlign == "Mid" ? spareX / 2.0 : xAlign == "Max" ? spareX : 0.0;
    ty += yAlign == "Mid" ? spareY / 2.0 : yAlign == "Max" ? spareY : 0.0;
  }
  return {sx, 0.0, 0.0, sy, tx, ty};
}

}  // namespace boxwander::cli
