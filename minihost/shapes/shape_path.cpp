/*
 * Serves a mask shape through the walk's segment interface, one segment per piece. The constructor
 * hands the straight pieces to an inner StraightSegmentPath and records each one's index there.
 * Curved pieces get a CubicArcLength, built when a segment is prepared. Every token handed out is
 * a heap Preparation owned by live_. Each later call looks the token up through find and then
 * branches on whether it holds a curve. Releasing the token, or destroying the path, returns any
 * straight preparation to straight_.
 */
#include "minihost/shapes/shape_path.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "geometry/walkable_length.h"
#include "minihost/shapes/curve_reach.h"

namespace boxwander::shapes {
namespace {

// Filters and orders the pieces exactly as the constructor's straightCount does, so the n-th
// straight piece of the shape is segment n of straight_.
std::vector<StraightSegmentPath::Segment> StraightSegmentsOf(const MaskShape& shape) {
  std::vector<StraightSegmentPath::Segment> segments;
  const std::int32_t count = PieceCount(shape);
  for (std::int32_t i = 0; i < count; ++i) {
    const ShapePiece piece = PieceOf(shape, i);
    if (piece.straight) {
      segments.push_back({piece.p0.x, piece.p0.y, piece.p3.x, piece.p3.y});
    }
  }
  return segments;
}

}  // namespace

ShapePath::ShapePath(const MaskShape& shape) : straight_(StraightSegmentsOf(shape)) {
  const std::int32_t count = PieceCount(shape);
  pieces_.reserve(static_cast<std::size_t>(count));
  std::int32_t straightCount = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    Piece piece{PieceOf(shape, i)};
    if (piece.shape.straight) {
      // For pieces curved, straight, straight this gives -1, 0, 1, matching the segment order of
      // StraightSegmentsOf.
      piece.straightIndex = straightCount++;
    }
    pieces_.push_back(piece);
  }
}

// Hands back the inner straight preparations of tokens the caller never released; errors from the
// inner release are dropped here. Curve tables go with the unique_ptrs.
ShapePath::~ShapePath() {
  for (const auto& prep : live_) {
    const auto& piece = pieces_[static_cast<std::size_t>(prep->segment)];
    if (piece.straightIndex >= 0) {
      straight_.releaseSegment(piece.straightIndex, prep->straightPrep);
    }
  }
}

ErrorCode ShapePath::segmentCount(std::int32_t& count) {
  count = static_cast<std::int32_t>(pieces_.size());
  return kErrNone;
}

ErrorCode ShapePath::prepareSegment(std::int32_t segment, std::int32_t frequency,
                                    SegmentPrep& prep) {
  // Nulled first, so every refusal or failure below leaves the caller holding no token.
  prep = nullptr;
  if (segment < 0 || static_cast<std::size_t>(segment) >= pieces_.size()) {
    return kErrBadCallbackParam;
  }
  try {
    const Piece& piece = pieces_[static_cast<std::size_t>(segment)];
    auto preparation = std::make_unique<Preparation>();
    preparation->segment = segment;
    live_.reserve(live_.size() + 1);  // so that the push below cannot fail
    // The inner preparation is made only after the reserve has succeeded. If the inner call fails,
    // the local unique_ptr frees the Preparation and nothing is registered.
    if (piece.straightIndex >= 0) {
      const ErrorCode error =
          straight_.prepareSegment(piece.straightIndex, frequency, preparation->straightPrep);
      if (error != kErrNone) {
        return error;
      }
    } else {
      preparation->curve.emplace(piece.shape);
    }
    // The token is the Preparation's own address. The push cannot throw after the reserve, so a
    // returned token is always in live_.
    prep = preparation.get();
    live_.push_back(std::move(preparation));
    return kErrNone;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

// Tokens are matched by address before anything is dereferenced, so a stale or foreign pointer is
// only compared. A live token registered for another segment yields null rather than a further
// search.
ShapePath::Preparation* ShapePath::find(std::int32_t segment, SegmentPrep prep) const noexcept {
  for (const auto& live : live_) {
    if (live.get() == prep) {
      return live->segment == segment ? live.get() : nullptr;
    }
  }
  return nullptr;
}

ErrorCode ShapePath::segmentLength(std::int32_t segment, SegmentPrep prep, double& length) {
  Preparation* preparation = find(segment, prep);
  if (preparation == nullptr) {
    return kErrBadCallbackParam;
  }
  // An engaged curve marks a curved piece; otherwise the piece is straight and straightIndex is at
  // least 0.
  if (preparation->curve) {
    length = preparation->curve->length();
    return kErrNone;
  }
  const auto& piece = pieces_[static_cast<std::size_t>(segment)];
  return straight_.segmentLength(piece.straightIndex, preparation->straightPrep, length);
}

ErrorCode ShapePath::evaluateAt(std::int32_t segment, SegmentPrep prep, double t,
                                PathPoint& point) {
  Preparation* preparation = find(segment, prep);
  if (preparation == nullptr) {
    return kErrBadCallbackParam;
  }
  if (preparation->curve) {
    // Only the curve path checks for NaN here; straight segments go to straight_ with t unchecked.
    if (std::isnan(t)) {
      return kErrBadCallbackParam;
    }
    point = preparation->curve->evaluate(t);
    return kErrNone;
  }
  const auto& piece = pieces_[static_cast<std::size_t>(segment)];
  return straight_.evaluateAt(piece.straightIndex, preparation->straightPrep, t, point);
}

namespace {

// The arc lengths of a run of parameters, widened well beyond the arc-length table's
// inversion error, so that no sample whose parameter lies in the run falls outside.
ArcStretch StretchOf(const CubicArcLength& curve, const ParameterRange& range) {
  // For a curve of length 1000, margin = 1 + 1e-6 = 1.000001 on each end.
  const double margin = 1.0 + 1e-9 * curve.length();
  return {curve.lengthAt(range.from) - margin, curve.lengthAt(range.to) + margin};
}

}  // namespace

bool ShapePath::reachableStretch(std::int32_t segment, SegmentPrep prep, std::int32_t width,
                                 std::int32_t height, ArcStretch& stretch) {
  Preparation* preparation = find(segment, prep);
  if (preparation == nullptr) {
    return false;
  }
  if (!preparation->curve) {
    const auto& piece = pieces_[static_cast<std::size_t>(segment)];
    return straight_.reachableStretch(piece.straightIndex, preparation->straightPrep, width, height,
                                      stretch);
  }
  const CubicArcLength& curve = *preparation->curve;
  // A non-finite length gives no stretch; false says no bound is known.
  if (!std::isfinite(curve.length())) {
    return false;
  }
  const ParameterRange range =
      ReachableParameters(pieces_[static_cast<std::size_t>(segment)].shape, width, height);
  // from > to means no parameter is reachable. {1, 0} is an empty stretch, and true still reports
  // that this answer is known.
  stretch = range.from > range.to ? ArcStretch{1.0, 0.0} : StretchOf(curve, range);
  return true;
}

bool ShapePath::reachableSteps(std::int32_t segment, SegmentPrep prep, std::int32_t width,
                               std::int32_t height, std::vector<minihost::StepRun>& runs) {
  runs.clear();
  double length = 0.0;
  // segmentLength also validates the token, so find below cannot return null.
  if (segmentLength(segment, prep, length) != kErrNone || !Walkable(length)) {
    return false;
  }
  Preparation* preparation = find(segment, prep);
  if (!preparation->curve) {
    ArcStretch stretch;
    return reachableStretch(segment, prep, width, height, stretch) &&
           minihost::AddStepsWithin(stretch, length, runs);
  }
  // A curve may pass near the image more than once; each run is added separately, and a failure
  // clears runs so no partial list is returned.
  for (const ParameterRange& range :
       ReachableParameterRuns(pieces_[static_cast<std::size_t>(segment)].shape, width, height)) {
    if (!minihost::AddStepsWithin(StretchOf(*preparation->curve, range), length, runs)) {
      runs.clear();
      return false;
    }
  }
  return true;
}

ErrorCode ShapePath::releaseSegment(std::int32_t segment, SegmentPrep prep) {
  const auto it = std::find_if(live_.begin(), live_.end(),
                               [prep](const auto& live) { return live.get() == prep; });
  // A token found under another segment is refused and stays live.
  if (it == live_.end() || (*it)->segment != segment) {
    return kErrBadCallbackParam;
  }
  ErrorCode error = kErrNone;
  const auto& piece = pieces_[static_cast<std::size_t>(segment)];
  if (piece.straightIndex >= 0) {
    error = straight_.releaseSegment(piece.straightIndex, (*it)->straightPrep);
  }
  // Erasing destroys the Preparation and its curve table; an inner release error is still returned
  // after the token is gone.
  live_.erase(it);
  return error;
}

}  // namespace boxwander::shapes
