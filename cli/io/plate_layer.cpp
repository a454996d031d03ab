/*
 * Moves a plate's layer to and from the pixel views the effect works on. LayerInto spreads the
 * layer over the display window in straight colour. StoreChanges compares the effect's input and
 * output views and writes back only the pixels that differ. Survey finds which pixels changed and
 * what the stored part lacks for them. MakeRoom reframes the part: it grows the data window, adds
 * alpha, and turns grey into R, G, B. Store runs last because it reads channel offsets and the
 * data window from the reframed part and the updated layer.
 */
#include "cli/io/plate_layer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "cli/io/alpha_storage.h"
#include "cli/io/plate_reframe.h"
#include "cli/io/stored_sample.h"

namespace boxwander::cli {
namespace {

// Where one of the layer's channels lies in a stored pixel.
struct Source {
  // Byte offset of the channel inside one stored pixel of the layer's part.
  std::size_t offset = 0;
  OIIO::TypeDesc type;
};

struct LayerSources {
  Source colour[3];
  Source alpha;
};

// Only the first `layer.colours` entries of `colour` are filled, and `alpha` only when the layer
// has one; the other entries stay default and callers must not read them.
LayerSources SourcesOf(const Plate& plate) {
  const PlatePart& part = plate.layerPart();
  const PlateLayer& layer = plate.layer;
  LayerSources s;
  for (int k = 0; k < layer.colours; ++k)
    s.colour[k] = {part.channelOffset(layer.colour[k]), part.spec.channelformat(layer.colour[k])};
  if (layer.alpha >= 0)
    s.alpha = {part.channelOffset(layer.alpha), part.spec.channelformat(layer.alpha)};
  return s;
}

// The display-window columns the data window covers, in plate coordinates.
struct Span {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};

// Can be empty (begin >= end) when the windows do not overlap. Example: full_x 0, full_width 100,
// x -10, width 50 gives begin 0, end 40.
Span Columns(const OIIO::ImageSpec& spec) {
  return {std::max<std::int64_t>(spec.full_x, spec.x),
          std::min<std::int64_t>(std::int64_t{spec.full_x} + spec.full_width,
                                 std::int64_t{spec.x} + spec.width)};
}

// `row_pixels` is the view's row stride counted in pixels of type P, not in bytes.
template <class P>
P* RowOf(const ImageView& view, std::int32_t j) {
  return static_cast<P*>(view.pixels) + std::int64_t{j} * view.row_pixels;
}

// View row j is plate row full_y + j, and view column i is plate column full_x + i. Anything the
// data window does not cover is P{}, which is transparent.
template <class P>
void Load(const Plate& plate, const ImageView& view) {
  using Channel = typename PixelTraits<P>::Channel;
  const PlatePart& part = plate.layerPart();
  const OIIO::ImageSpec& spec = part.spec;
  const PlateLayer& layer = plate.layer;
  const LayerSources s = SourcesOf(plate);
  const Span columns = Columns(spec);
  const bool premultiplied = layer.storage == AlphaStorage::kPremultiplied;
  for (std::int32_t j = 0; j < view.height; ++j) {
    P* row = RowOf<P>(view, j);
    const std::int64_t y = std::int64_t{spec.full_y} + j;
    if (y < spec.y || y >= std::int64_t{spec.y} + spec.height || columns.begin >= columns.end) {
      std::fill(row, row + view.width, P{});
      continue;
    }
    // Offsets are relative to full_x. With full_x 0 and columns 10..40, pixels 0..9 and
    // 40..width-1 are cleared.
    std::fill(row, row + (columns.begin - spec.full_x), P{});
    std::fill(row + (columns.end - spec.full_x), row + view.width, P{});
    // Pixels of one data-window row lie back to back, so stepping by pixelBytes walks the row.
    const std::byte* px = part.pixel(columns.begin, y);
    const std::size_t stride = part.pixelBytes();
    for (std::int64_t x = columns.begin; x < columns.end; ++x, px += stride) {
      P& p = row[x - spec.full_x];
      p.red = LoadSample<Channel>(px + s.colour[0].offset, s.colour[0].type);
      // A grey layer copies its one channel to green and blue; a two-channel layer gets zero blue;
      // a layer without alpha is fully opaque.
      p.green = layer.colours >= 2 ? LoadSample<Channel>(px + s.colour[1].offset, s.colour[1].type)
                                   : p.red;
      p.blue = layer.colours >= 3 ? LoadSample<Channel>(px + s.colour[2].offset, s.colour[2].type)
                                  : (layer.colours == 2 ? Channel{} : p.red);
      p.alpha = layer.alpha >= 0 ? LoadSample<Channel>(px + s.alpha.offset, s.alpha.type)
                                 : PixelTraits<P>::kFull;
      // The effect works on straight colour, so premultiplied storage is undone here and redone in
      // Store.
      if (premultiplied)
        Unpremultiply(p);
    }
  }
}

template <class P>
bool Same(const P& a, const P& b) noexcept {
  // Bit for bit: a float NaN equals itself here, and 0.0 differs from -0.0.
  return std::memcmp(&a, &b, sizeof(P)) == 0;
}

// What the result needs of the stored part.
struct Needs {
  bool any = false;
  OIIO::ROI drawn;  // the changed pixels' bounds, in plate coordinates
  bool alpha = false;
  bool colour = false;
};

// Both views are read over `input`'s size, so `output` must be at least as large. The bounds are
// gathered in view coordinates and shifted into plate coordinates at the end.
template <class P>
Needs Survey(const Plate& plate, const ImageView& input, const ImageView& output) {
  const OIIO::ImageSpec& spec = plate.layerPart().spec;
  const PlateLayer& layer = plate.layer;
  Needs needs;
  // Sentinels that only matter when some pixel changed; otherwise `drawn` keeps its default ROI.
  std::int64_t x0 = std::numeric_limits<std::int64_t>::max(), y0 = x0;
  std::int64_t x1 = std::numeric_limits<std::int64_t>::min(), y1 = x1;
  for (std::int32_t j = 0; j < input.height; ++j) {
    const P* in = RowOf<P>(input, j);
    const P* out = RowOf<P>(output, j);
    for (std::int32_t i = 0; i < input.width; ++i) {
      if (Same(in[i], out[i]))
        continue;
      needs.any = true;
      x0 = std::min<std::int64_t>(x0, i);
      x1 = std::max<std::int64_t>(x1, i);
      y0 = std::min<std::int64_t>(y0, j);
      y1 = std::max<std::int64_t>(y1, j);
      const P& p = out[i];
      // Alpha is needed only when the layer has none and a changed pixel is not fully opaque.
      needs.alpha = needs.alpha || (layer.alpha < 0 && p.alpha != PixelTraits<P>::kFull);
      // A grey layer needs colour when a changed pixel is not grey; a two-channel layer needs
      // colour when a changed pixel has non-zero blue. A three-channel layer never does.
      needs.colour = needs.colour ||
                     (layer.colours == 1 && (p.green != p.red || p.blue != p.red)) ||
                     (layer.colours == 2 && p.blue != typename PixelTraits<P>::Channel{});
    }
  }
  if (needs.any) {
    // ROI ends are exclusive, hence the +1. Example: one change at i 5, j 0 with full_x -2, full_y
    // 0 gives x 3..4, y 0..1.
    needs.drawn =
        OIIO::ROI(static_cast<int>(spec.full_x + x0), static_cast<int>(spec.full_x + x1 + 1),
                  static_cast<int>(spec.full_y + y0), static_cast<int>(spec.full_y + y1 + 1));
  }
  return needs;
}

// The part laid out for what the result needs; the layer's channels found again.
void MakeRoom(Plate& plate, const Needs& needs) {
  PlatePart& part = plate.layerPart();
  PlateLayer& layer = plate.layer;
  // The data window grows only by what was drawn outside it, not to the display window: a
  // plate stored as a tight box around its content stays small, and nothing drawn is lost.
  const OIIO::ROI window = OIIO::roi_union(DataWindow(part.spec), needs.drawn);
  if (window == DataWindow(part.spec) && !needs.alpha && !needs.colour)
    return;
  const OIIO::ImageSpec& spec = part.spec;
  // A name such as "diffuse.R" gives the prefix "diffuse.", so added channels join that layer. A
  // bare "R" or ".R" gives no prefix.
  const std::string first = spec.channel_name(layer.colour[0]);
  const std::string prefix =
      first.size() > 2 && first.ends_with(".R") ? first.substr(0, first.size() - 1) : "";
  const OIIO::TypeDesc colourType = spec.channelformat(layer.colour[0]);
  std::vector<ChannelPlan> plan;
  PlateLayer next = layer;
  // Channel order is kept. When colour is added, R, G and B take the place of the first colour
  // channel. For grey, G and B copy the grey channel; for two channels, G comes from the second
  // and B has no source, so it stays zero.
  for (int c = 0; c < spec.nchannels; ++c) {
    if (needs.colour && c == layer.colour[0]) {
      const int green = layer.colours == 1 ? c : layer.colour[1];
      for (int k = 0; k < 3; ++k)
        next.colour[k] = static_cast<int>(plan.size()) + k;
      plan.push_back({prefix + "R", colourType, c, 0.0f});
      plan.push_back({prefix + "G", colourType, green, 0.0f});
      plan.push_back({prefix + "B", colourType, layer.colours == 1 ? c : -1, 0.0f});
      continue;
    }
    // The second channel of a two-channel layer has already become G, so it is dropped here.
    if (needs.colour && layer.colours == 2 && c == layer.colour[1])
      continue;
    // Without expansion, the layer's channels keep their meaning and only their indices move.
    for (int k = 0; k < layer.colours && !needs.colour; ++k) {
      if (c == layer.colour[k])
        next.colour[k] = static_cast<int>(plan.size());
    }
    if (c == layer.alpha)
      next.alpha = static_cast<int>(plan.size());
    plan.push_back({spec.channel_name(c), spec.channelformat(c), c, 0.0f});
  }
  if (needs.colour)
    next.colours = 3;
  if (needs.alpha) {
    // Opaque where the plate had pixels, transparent where the data window grows.
    next.alpha = static_cast<int>(plan.size());
    plan.push_back({prefix + "A", colourType, -1, 1.0f});
  }
  // Read before Reframe, while `plate.format` still names the file's format.
  const bool unassociated = plate.format != "openexr";
  Reframe(part, window, plan);
  if (needs.alpha) {
    // EXR keeps colour premultiplied; other formats get straight colour, as stored.
    next.storage = unassociated ? AlphaStorage::kStraight : AlphaStorage::kPremultiplied;
    if (unassociated)
      part.spec.attribute("oiio:UnassociatedAlpha", 1);
    // Reframe recognises alpha only by the name "A" or by the old alpha's source, so a prefixed
    // new alpha such as "diffuse.A" is set here.
    part.spec.alpha_channel = next.alpha;
  }
  // The layer is replaced only after Reframe succeeds, so a bad_alloc leaves layer and part
  // consistent.
  layer = next;
}

// Rows and columns outside the data window are skipped; after MakeRoom they hold no changed pixel.
// Unchanged pixels are not written, so their stored bits stay as they were.
template <class P>
void Store(Plate& plate, const ImageView& input, const ImageView& output) {
  PlatePart& part = plate.layerPart();
  const OIIO::ImageSpec& spec = part.spec;
  const PlateLayer& layer = plate.layer;
  const LayerSources s = SourcesOf(plate);
  const Span columns = Columns(spec);
  const bool premultiplied = layer.storage == AlphaStorage::kPremultiplied;
  const std::size_t stride = part.pixelBytes();
  for (std::int32_t j = 0; j < input.height; ++j) {
    const std::int64_t y = std::int64_t{spec.full_y} + j;
    if (y < spec.y || y >= std::int64_t{spec.y} + spec.height)
      continue;
    const P* in = RowOf<P>(input, j);
    const P* out = RowOf<P>(output, j);
    // With no columns the loop does not run, so the null pointer is never dereferenced.
    std::byte* px = columns.begin < columns.end ? part.pixel(columns.begin, y) : nullptr;
    for (std::int64_t x = columns.begin; x < columns.end; ++x, px += stride) {
      const std::int64_t i = x - spec.full_x;
      if (Same(in[i], out[i]))
        continue;
      P p = out[i];
      if (premultiplied)
        Premultiply(p);
      // Only the layer's own channels are written; for a grey layer, the earlier survey made sure
      // green and blue equal red.
      StoreSample(p.red, px + s.colour[0].offset, s.colour[0].type);
      if (layer.colours >= 2)
        StoreSample(p.green, px + s.colour[1].offset, s.colour[1].type);
      if (layer.colours >= 3)
        StoreSample(p.blue, px + s.colour[2].offset, s.colour[2].type);
      if (layer.alpha >= 0)
        StoreSample(p.alpha, px + s.alpha.offset, s.alpha.type);
    }
  }
}

}  // namespace

// VisitFormat picks the Load instantiation for the pixel type `format` names.
void LayerInto(const Plate& plate, PixelFormat format, const ImageView& view) {
  VisitFormat(format, [&]<class P>(PixelTag<P>) { Load<P>(plate, view); });
}

void StoreChanges(Plate& plate, PixelFormat format, const ImageView& input,
                  const ImageView& output) {
  VisitFormat(format, [&]<class P>(PixelTag<P>) {
    const Needs needs = Survey<P>(plate, input, output);
    // Nothing differs, so the plate stays exactly as read, including its windows and channels.
    if (!needs.any)
      return;
    MakeRoom(plate, needs);
    Store<P>(plate, input, output);
  });
}

}  // namespace boxwander::cli
