/*
 * Turns a parsed SVG element tree into an SvgDrawing by walking it depth first from the root. The
 * root's width, height and viewBox fix the layer size. Each nested <svg> and each transform
 * attribute is folded into the matrix passed down to the children. Shape elements become path
 * data, parsed into subpaths and mapped into layer pixels. A hidden reason travels down the walk,
 * so ids under display="none" or inside defs-like elements are recorded as not drawn. The walker's
 * broken_ message marks every shape below a malformed transform or nested size as unreadable,
 * instead of failing the whole document.
 */
#include "cli/paths/svg_drawing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <utility>

#include "cli/common/cli_error.h"
#include "cli/paths/svg_basic_shapes.h"
#include "cli/paths/svg_document.h"
#include "cli/paths/svg_path_data.h"
#include "cli/paths/svg_scanner.h"
#include "cli/paths/svg_transform.h"

namespace boxwander::cli {
namespace {

// Lowercases through unsigned char, since std::tolower on a negative char is undefined; style
// property names and values are then compared without regard to case.
std::string Lower(std::string_view view) {
  std::string text(view);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// display="none", as an attribute or in the style attribute (the only style read: it
// decides whether anything is drawn at all).
bool DisplayNone(const SvgElement& e) {
  if (const std::string* d = e.attribute("display"); d && TrimSpaces(*d) == "none")
    return true;
  const std::string* style = e.attribute("style");
  if (!style)
    return false;
  std::string_view rest = *style;
  bool none = false;
  // Splits the style text at each ';'. The last declaration has no ';' after it and leaves rest
  // empty, which ends the loop; a piece without ':' is skipped.
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view declaration = rest.substr(0, semicolon);
    rest = semicolon == std::string_view::npos ? "" : rest.substr(semicolon + 1);
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos)
      continue;
    if (Lower(TrimSpaces(declaration.substr(0, colon))) == "display") {
      std::string value = Lower(TrimSpaces(declaration.substr(colon + 1)));
      // Strips a "!important" suffix. Example: " display : NONE !important" gives the property
      // "display" and the value "none !important", which is cut at the '!' and trimmed to "none".
      if (const std::size_t bang = value.find('!'); bang != std::string::npos)
        value = std::string(TrimSpaces(std::string_view(value).substr(0, bang)));
      none = value == "none";  // the last declaration wins
    }
  }
  return none;
}

// Names are matched with their exact case, so "clippath" is not matched.
bool NeverDrawn(const std::string& name) {
  static const char* const kNames[] = {"defs", "clipPath", "mask", "symbol", "marker", "pattern"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// The walk descends into these and draws their children; a <switch> is cut short to its first SVG
// child in children().
bool IsContainer(const std::string& name) {
  return name == "g" || name == "a" || name == "svg" || name == "switch";
}

// Holds the drawing being filled and the inherited broken_ reason. root() is the entry point, and
// every other method is reached from it.
class Walker {
 public:
  explicit Walker(SvgDrawing& out) : out_(out) {}

  void root(const SvgElement& svg) {
    const SvgViewport none;
    const std::string* vbText = svg.attribute("viewBox");
    // Only an absolute length sizes the root. A missing, empty, "auto" or percentage value gives
    // nullopt, because there is no outer viewport to resolve it against.
    const auto absolute = [&](const char* name, LengthAxis axis) -> std::optional<double> {
      const std::string* v = svg.attribute(name);
      const std::string_view t = v ? TrimSpaces(*v) : std::string_view();
      if (t.empty() || t == "auto" || t.back() == '%')
        return std::nullopt;
      return ParseLength(*v, none, axis);
    };
    std::optional<double> width, height;
    std::optional<ViewBox> box;
    // A malformed root size or viewBox fails the whole read, with the element's description,
    // unlike the same failure in a nested <svg>.
    try {
      width = absolute("width", LengthAxis::kHorizontal);
      height = absolute("height", LengthAxis::kVertical);
      if (vbText)
        box = ParseViewBox(*vbText);
    } catch (const CliError& e) {
      throw CliError(svg.describe() + ": " + e.what());
    }
    // Without a size of its own the document takes its viewBox's, or the other side's
    // proportion of it, as SVG renderers do.
    if (box && box->width > 0.0 && box->height > 0.0) {
      if (!width && !height) {
        width = box->width;
        height = box->height;
      } else if (!width) {
        // Example: height 50 with viewBox "0 0 200 100" gives width 50 * 200 / 100 = 100.
        width = *height * box->width / box->height;
      } else if (!height) {
        height = *width * box->height / box->width;
      }
    }
    out_.layer = {width.value_or(0.0), height.value_or(0.0)};
    // A zero, negative or NaN size still walks the children, but only to record their ids as not
    // drawn; the layer keeps the size given.
    if ((width && !(*width > 0.0)) || (height && !(*height > 0.0))) {
      children(svg, Affine{}, out_.layer, "in an <svg> of no size");  // draws nothing
      return;
    }
    viewportThenChildren(svg, Affine{}, out_.layer, box, "");
  }

 private:
  // The children of an <svg>, mapped from its viewBox (if any) onto its viewport.
  void viewportThenChildren(const SvgElement& svg, const Affine& ctm, const SvgViewport& port,
                            const std::optional<ViewBox>& box, const std::string& hidden) {
    Affine inner = ctm;
    SvgViewport childPort = port;
    if (box) {
      if (box->width == 0.0 || box->height == 0.0) {
        // A viewBox of no size draws nothing.
        children(svg, ctm, port, "in an <svg> whose viewBox has no size");
        return;
      }
      const std::string* pAR = svg.attribute("preserveAspectRatio");
      try {
        // The viewBox is mapped onto the viewport at 0,0, since any x/y offset is already in ctm.
        inner = ctm * ViewBoxTransform(*box, 0.0, 0.0, port.width, port.height, pAR ? *pAR : "");
      } catch (const CliError& e) {
        throw CliError(svg.describe() + ": " + e.what());
      }
      // Percentages below this point resolve against the viewBox size, not against the outer
      // viewport.
      childPort = {box->width, box->height};
    }
    children(svg, inner, childPort, hidden);
  }

  void children(const SvgElement& e, const Affine& ctm, const SvgViewport& port,
                const std::string& hidden) {
    // Under a hidden reason the loop does not stop after the first child, so every id below still
    // gets its reason. Children outside the SVG namespace never count as the first.
    for (const auto& child : e.children) {
      visit(*child, ctm, port, hidden);
      // A <switch> draws only its first child (conditions are not evaluated).
      if (e.name == "switch" && child->inSvgNamespace && hidden.empty())
        break;
    }
  }

  // hidden is taken by value, so a reason added for this element never reaches its siblings.
  void visit(const SvgElement& e, const Affine& parent, const SvgViewport& port,
             std::string hidden) {
    if (!e.inSvgNamespace)
      return;  // editors' own elements (sodipodi:namedview, metadata): not drawn
    const std::string* id = e.attribute("id");
    // The first reason found by an ancestor is kept; display is only checked while nothing hides
    // the element yet.
    if (hidden.empty() && DisplayNone(e))
      hidden = "under display=\"none\"";
    const bool drawing = IsDrawingElement(e);
    // Each id lands in at most one map, in this order: not a shape at all, then hidden, then a
    // plain container. emplace keeps the first entry when an id is repeated.
    if (id && !drawing && !IsContainer(e.name)) {
      out_.notShapes.emplace(*id, e.describe() + " is not a shape");
    } else if (id && !hidden.empty()) {
      out_.notDrawn.emplace(*id, e.describe() + " is " + hidden + ", not drawn");
    } else if (id && !drawing) {
      out_.notShapes.emplace(*id, e.describe() + " is a group, not a shape");
    }
    // Defs-like elements are walked only to record the ids inside them. The matrix is not updated,
    // since nothing there is drawn.
    if (NeverDrawn(e.name)) {
      if (hidden.empty())
        hidden = "inside <" + e.name + ">";
      children(e, parent, port, hidden);
      return;
    }
    if (!hidden.empty()) {
      if (IsContainer(e.name))
        children(e, parent, port, hidden);
      return;
    }
    // Other elements, such as gradients and filters, are not descended into. Only use, text, image
    // and foreignObject are counted, for the summary of what was not read.
    if (!drawing && !IsContainer(e.name)) {
      if (e.name == "use" || e.name == "text" || e.name == "image" || e.name == "foreignObject")
        ++out_.ignored[e.name];
      return;
    }
    // A malformed transform or geometry spoils the shapes it applies to, not the document:
    // they are refused with the reason when picked, the others stay available.
    Affine ctm = parent;
    // An inherited broken_ reason takes precedence, and this element's own transform is then not
    // parsed.
    std::string error = broken_;
    if (error.empty()) {
      try {
        if (const std::string* t = e.attribute("transform"))
          ctm = parent * ParseTransformList(*t);
      } catch (const CliError& x) {
        error = e.describe() + ": " + x.what();
      }
    }
    if (drawing) {
      if (error.empty()) {
        try {
          shape(e, ctm, port);
          return;
        } catch (const CliError& x) {
          error = e.describe() + ": " + x.what();
        }
      }
      // A failing shape is still listed, with its reason, so it keeps its place in document order
      // and its number.
      unreadable(e, error);
      return;
    }
    // A container's error, its own or the inherited one, reaches its descendants through broken_.
    // It is restored afterwards so that siblings are unaffected.
    const std::string outer = std::exchange(broken_, error);
    if (e.name == "svg") {
      nested(e, ctm, port);
    } else {
      children(e, ctm, port, hidden);
    }
    broken_ = outer;
  }

  // Creates an entry that has an error and no subpaths, so picking it reports the reason.
  void unreadable(const SvgElement& e, const std::string& error) {
    SvgShape s;
    s.element = e.name;
    s.label = e.describe();
    if (const std::string* id = e.attribute("id"))
      s.id = *id;
    s.error = error;
    out_.shapes.push_back(std::move(s));
  }

  void nested(const SvgElement& svg, const Affine& ctm, const SvgViewport& port) {
    // Lengths resolve against the enclosing viewport. A missing or "auto" width or height means
    // 100% of it; a missing x or y means 0.
    const auto length = [&](const char* name, LengthAxis axis, const char* fallback) {
      const std::string* v = svg.attribute(name);
      const std::string text = v && TrimSpaces(*v) != "auto" ? *v : fallback;
      return ParseLength(text, port, axis);
    };
    double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
    std::optional<ViewBox> box;
    try {
      x = length("x", LengthAxis::kHorizontal, "0");
      y = length("y", LengthAxis::kVertical, "0");
      w = length("width", LengthAxis::kHorizontal, "100%");
      h = length("height", LengthAxis::kVertical, "100%");
      if (const std::string* vb = svg.attribute("viewBox"))
        box = ParseViewBox(*vb);
    } catch (const CliError& e) {
      // When no enclosing reason exists, a malformed length or viewBox becomes broken_ for every
      // shape below. Those shapes are still walked so they can be listed with the reason.
      if (broken_.empty()) {
        const std::string outer = std::exchange(broken_, svg.describe() + ": " + e.what());
        children(svg, ctm, port, "");
        broken_ = outer;
        return;
      }
    }
    if (!(w > 0.0 && h > 0.0)) {
      children(svg, ctm, port, "in an <svg> of no size");
      return;
    }
    // x and y shift the nested viewport within its parent before its viewBox is mapped.
    viewportThenChildren(svg, ctm * Translation(x, y), {w, h}, box, "");
  }

  void shape(const SvgElement& e, const Affine& ctm, const SvgViewport& port) {
    SvgShape s;
    s.element = e.name;
    s.label = e.describe();
    if (const std::string* id = e.attribute("id"))
      s.id = *id;
    // An empty result, such as a shape of no size, leaves no subpaths.
    const std::string data = ShapePathData(e, port);
    if (!data.empty()) {
      for (const shapes::MaskShape& sub : ParseSvgPathData(data))
        s.subpaths.push_back(TransformShape(sub, ctm));
    }
    // Path data is checked for finite numbers before the matrix is applied, but the matrix can
    // still overflow. So every position and both handles are checked again afterwards.
    for (const shapes::MaskShape& sub : s.subpaths) {
      for (const shapes::MaskVertex& v : sub.vertices) {
        for (const shapes::ShapePoint& p : {v.position, v.in, v.out}) {
          if (!std::isfinite(p.x) || !std::isfinite(p.y))
            throw CliError("coordinates out of range once transformed");
        }
      }
    }
    // A shape with no subpaths is left out of the list and takes no number; if it has an id, the
    // id is explained in notDrawn.
    if (s.subpaths.empty()) {
      if (!s.id.empty())
        out_.notDrawn.emplace(s.id, s.label + " draws nothing (no path data, or no size)");
      return;
    }
    out_.shapes.push_back(std::move(s));
  }

  SvgDrawing& out_;
  std::string broken_;  // why the shapes below cannot be read, from an enclosing element
};

}  // namespace

// Parse failures propagate to the caller, and root() also throws for a malformed root size or
// viewBox.
SvgDrawing ReadSvgDrawing(std::string_view document) {
  const std::unique_ptr<SvgElement> root = ParseSvgDocument(document);
  SvgDrawing drawing;
  Walker(drawing).root(*root);
  return drawing;
}

}  // namespace boxwander::cli
