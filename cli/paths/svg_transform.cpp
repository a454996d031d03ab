/*
 * Builds one affine map from an SVG transform list and moves shapes by it. ReadOne turns each name
 * and its parenthesised numbers into an Affine, and ParseTransformList multiplies them left to
 * right, so the rightmost transform acts on points first.
 */
#include "cli/paths/svg_transform.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cli/common/cli_error.h"
#include "cli/paths/svg_scanner.h"

namespace boxwander::cli {

using shapes::ShapePoint;

// in's offset passes through this map's linear part before e and f are added: Translation(5, 0) *
// Scaling(2, 2) is {2, 0, 0, 2, 5, 0}, taking (1, 0) to (7, 0).
Affine Affine::operator*(const Affine& in) const {
  return {a * in.a + c * in.b, b * in.a + d * in.b,     a * in.c + c * in.d,
          b * in.c + d * in.d, a * in.e + c * in.f + e, b * in.e + d * in.f + f};
}

ShapePoint Affine::apply(ShapePoint p) const {
  return {a * p.x + c * p.y + e, b * p.x + d * p.y + f};
}

ShapePoint Affine::applyLinear(ShapePoint v) const {
  return {a * v.x + c * v.y, b * v.x + d * v.y};
}

Affine Translation(double x, double y) {
  return {1.0, 0.0, 0.0, 1.0, x, y};
}

Affine Scaling(double x, double y) {
  return {x, 0.0, 0.0, y, 0.0, 0.0};
}

namespace {

double Radians(double degrees) {
  return degrees * (std::numbers::pi / 180.0);
}

// One transform: its name, then its numbers in parentheses.
Affine ReadOne(SvgScanner& in, std::string_view text) {
  // The name is the run of letters starting here; with none it is empty and fails as an unknown
  // name.
  const std::size_t nameAt = in.position();
  while (!in.atEnd() && std::isalpha(static_cast<unsigned char>(in.peek())))
    in.advance();
  const std::string_view name = text.substr(nameAt, in.position() - nameAt);
  std::size_t least = 0, most = 0;
  if (name == "matrix") {
    least = most = 6;
  } else if (name == "translate" || name == "scale") {
    least = 1, most = 2;
  } else if (name == "rotate") {
    least = 1, most = 3;
  } else if (name == "skewX" || name == "skewY") {
    least = most = 1;
  } else {
    in.fail(nameAt, "matrix, translate, scale, rotate, skewX or skewY");
  }
  in.skipSpaces();
  if (in.peek() != '(')
    in.fail("'('");
  in.advance();
  std::vector<double> v;
  while (in.nextInList(v.empty(), ')')) {
    const std::size_t at = in.position();
    const double x = in.number();
    // The extra number is read before failing so that the error points at its start: "skewX(1 2)"
    // fails at the '2'.
    if (v.size() == most)
      in.fail(at, "')' after " + std::to_string(most) + " numbers of " + std::string(name));
    v.push_back(x);
  }
  if (in.atEnd())
    in.fail("')'");
  // rotate takes 1 or 3 numbers, so 2 is refused even though it lies between least and most.
  const bool countOk = v.size() >= least && (name != "rotate" || v.size() != 2);
  if (!countOk) {
    in.fail(name == "rotate" ? "1 or 3 numbers in rotate"
            : least == most  ? std::to_string(least) + " numbers in " + std::string(name)
                             : "1 or 2 numbers in " + std::string(name));
  }
  in.advance();  // ')'
  if (name == "matrix")
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
  if (name == "translate")
    return Translation(v[0], v.size() > 1 ? v[1] : 0.0);
  if (name == "scale")
    return Scaling(v[0], v.size() > 1 ? v[1] : v[0]);
  if (name == "rotate") {
    const double cs = std::cos(Radians(v[0]));
    const double sn = std::sin(Radians(v[0]));
    const Affine r{cs, sn, -sn, cs, 0.0, 0.0};
    if (v.size() == 1)
      return r;
    // With a centre the rotation runs about it: rotate(90 1 0) takes (2, 0) to (1, 0), then to (0,
    // 1), then to (1, 1).
    return Translation(v[1], v[2]) * r * Translation(-v[1], -v[2]);
  }
  // skewX puts the tangent in c, so x' = x + t y; skewY puts it in b, so y' = t x + y.
  const double t = std::tan(Radians(v[0]));
  return name == "skewX" ? Affine{1.0, 0.0, t, 1.0, 0.0, 0.0} : Affine{1.0, t, 0.0, 1.0, 0.0, 0.0};
}

}  // namespace

Affine ParseTransformList(std::string_view text) {
  SvgScanner in(text, "list");
  Affine result;
  try {
    // Transforms are separated by whitespace and at most one comma.
    for (bool first = true; in.nextInList(first); first = false)
      result = result * ReadOne(in, text);
  } catch (const SvgSyntaxError& e) {
    // The offset counts from the start of the whole list.
    throw CliError("transform, offset " + std::to_string(e.offset()) + ": " + e.what());
  }
  return result;
}

shapes::MaskShape TransformShape(const shapes::MaskShape& shape, const Affine& m) {
  // Only each vertex's position and handles change; the rest of the copy is kept as it was.
  shapes::MaskShape out = shape;
  for (shapes::MaskVertex& v : out.vertices) {
    v.position = m.apply(v.position);
    v.in = m.applyLinear(v.in);
    v.out = m.applyLinear(v.out);
  }
  return out;
}

}  // namespace boxwander::cli
