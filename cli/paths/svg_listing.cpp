/*
 * Formats an SvgDrawing as text. The text starts with a header giving the layer size and the
 * number of drawn shapes. Then come one line per drawn shape and one per subpath, then the ids
 * that draw nothing, then the counts of elements not read.
 */
#include "cli/paths/svg_listing.h"

#include "cli/common/number_text.h"
#include "minihost/shapes/shape_measure.h"

namespace boxwander::cli {
std::string ListSvgShapes(const SvgDrawing& drawing, const std::string& file) {
  std::string out = file + ": layer " + ShownReal(drawing.layer.width) + " x " +
                    ShownReal(drawing.layer.height) + " pixels, " +
                    CountText(static_cast<std::int64_t>(drawing.shapes.size()), "drawn shape") +
                    "; pick one with @" + file + "#ID:N\n";
  for (std::size_t k = 0; k < drawing.shapes.size(); ++k) {
    const SvgShape& s = drawing.shapes[k];
    // A shape without an id is picked by its number.
    const std::string pick = "#" + (s.id.empty() ? std::to_string(k + 1) : s.id);
    out += "  " + pick + "  " + s.label + (s.error.empty() ? "" : " cannot be read") + "\n";
    if (!s.error.empty())
      out += "    " + s.error + "\n";
    for (std::size_t i = 0; i < s.subpaths.size(); ++i) {
      const shapes::MaskShape& sub = s.subpaths[i];
      // front() relies on every subpath having at least one vertex; unreadable shapes have no
      // subpaths and never reach this point.
      const shapes::ShapePoint start = sub.vertices.front().position;
      // Box and length in layer pixels, to tell the shapes of a traced file apart.
      const shapes::ShapeBox box = shapes::BoundsOf(sub);
      char length[32];
      // The length is printed with one decimal; for example, 314.159 prints as 314.2.
      std::snprintf(length, sizeof length, "%.1f", shapes::LengthOf(sub));
      out += "    " + pick + ":" + std::to_string(i + 1) + "  " +
             (sub.closed ? "closed, " : "open, ") + CountText(shapes::PieceCount(sub), "piece") +
             ", from (" + ShownReal(start.x) + ", " + ShownReal(start.y) + "), box " +
             ShownReal(box.min.x) + ".." + ShownReal(box.max.x) + " x " + ShownReal(box.min.y) +
             ".." + ShownReal(box.max.y) + ", length " + length + "\n";
    }
  }
  // Ids come out sorted, because notDrawn is a std::map; notShapes is not printed here.
  if (!drawing.notDrawn.empty()) {
    out += "Not drawn:\n";
    for (const auto& [id, why] : drawing.notDrawn)
      out += "  #" + id + "  " + why + "\n";
  }
  if (!drawing.ignored.empty()) {
    out += "Not read:";
    for (const auto& [name, count] : drawing.ignored)
      out += " " + std::to_string(count) + " <" + name + ">";
    out += "\n";
  }
  return out;
}

}  // namespace boxwander::cli
