/*
 * Shows render progress on a stream, either as one bar line rewritten in place or as a plain line
 * per finished frame. update stores the latest counts and draws only when the shown numbers
 * change. frameDone sums frame times, which secondsLeft turns into an estimate of the time left.
 * drawnWidth_ holds the width of the open line, so that draw can blank what a longer earlier line
 * left and erase can wipe it, while SetStderrLineOpen follows whether that line is open.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "cli/common/stop_signals.h"
#include "common/truncate.h"

namespace boxwander::cli {

// With a total of 0 or less both styles stay off, so update, finish and frameDone's line print
// nothing and never divide by total_.
ProgressBar::ProgressBar(std::int64_t total, ProgressStyle style, std::FILE* stream)
    : total_(total),
      enabled_(style == ProgressStyle::kBar && total > 0),
      lines_(style == ProgressStyle::kLines && total > 0),
      stream_(stream),
      start_(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() {
  erase();
}

void ProgressBar::update(std::int64_t done, double partial) {
  if (!enabled_ || finished_) {
    return;
  }
  double fraction = (static_cast<double>(done) + partial) / static_cast<double>(total_);
  // A NaN ratio counts as 0, and a ratio past the total is held at 1; 3 done plus 0.5 partial of
  // 10 gives 0.35, shown as 35%.
  fraction = std::clamp(std::isnan(fraction) ? 0.0 : fraction, 0.0, 1.0);
  const int percent = TruncateToInt32(fraction * 100.0);
  // Drawing is skipped once a bar shows and neither its percentage nor its frame count changed.
  if (drawnWidth_ > 0 && percent == percent_ && done == done_) {
    return;
  }
  done_ = done;
  fraction_ = fraction;
  percent_ = percent;
  draw();
}

void ProgressBar::draw() {
  constexpr int kWidth = 30;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // The filled cells are the truncated share of 30: at 0.35, 10 '#' then 20 '.'.
  std::string bar(static_cast<std::size_t>(TruncateToInt32(fraction_ * kWidth)), '#');
  bar.resize(kWidth, '.');
  char eta[32] = "--";
  if (const double left = secondsLeft(fraction_ * static_cast<double>(total_)); left >= 0) {
    std::snprintf(eta, sizeof eta, "%.1fs", left);
  }
  char line[160];
  const int n = std::snprintf(
      line, sizeof line, "[%s] %3d%% %lld/%lld frames  elapsed %.1fs  left %s", bar.c_str(),
      percent_, static_cast<long long>(done_), static_cast<long long>(total_), elapsed, eta);
  // snprintf returns the untruncated length, so the width is capped to what line holds, and a
  // negative result counts as nothing.
  const std::size_t width = n > 0 ? std::min(static_cast<std::size_t>(n), sizeof line - 1) : 0;
  // Blanks over what is left of a longer line drawn before.
  std::fprintf(stream_, "\r%s%*s", line,
               static_cast<int>(drawnWidth_ > width ? drawnWidth_ - width : 0), "");
  std::fflush(stream_);
  // Keeping the widest width drawn lets later shorter lines keep blanking the whole old line.
  drawnWidth_ = std::max(width, drawnWidth_);
  SetStderrLineOpen(stream_ == stderr);
}

void ProgressBar::erase() {
  if (drawnWidth_ > 0) {
    std::fprintf(stream_, "\r%*s\r", static_cast<int>(drawnWidth_), "");
    std::fflush(stream_);
    drawnWidth_ = 0;
    SetStderrLineOpen(false);
  }
}

double ProgressBar::secondsLeft(double done) const {
  if (framesTimed_ == 0)
    return -1.0;
  const double remaining = std::max(0.0, static_cast<double>(total_) - done);
  // The last frames of a run have fewer workers than frames left.
  const double sideBySide = std::clamp(std::ceil(remaining), 1.0,
                                       static_cast<double>(std::max<std::int64_t>(1, workers_)));
  // This is the mean frame time times the frames left, over those that run side by side: 8s over 4
  // frames, 6 left and 4 workers gives 2*6/4 = 3s, while 2 left gives 2*2/2 = 2s.
  return frameSeconds_ / static_cast<double>(framesTimed_) * remaining / sideBySide;
}

void ProgressBar::frameDone(std::int32_t frame, double seconds, std::int64_t finished,
                            bool failed) {
  frameSeconds_ += seconds;
  ++framesTimed_;
  if (!lines_)
    return;
  const double share =
      std::clamp(static_cast<double>(finished) / static_cast<double>(total_), 0.0, 1.0);
  std::fprintf(stream_, "frame %d %s %.2fs, %d%% (%lld/%lld), about %.1fs left\n", frame,
               failed ? "failed after" : "done in", seconds, TruncateToInt32(share * 100.0),
               static_cast<long long>(finished), static_cast<long long>(total_),
               secondsLeft(static_cast<double>(finished)));
  std::fflush(stream_);
}

void ProgressBar::message(const std::string& line) {
  const bool redraw = drawnWidth_ > 0;
  erase();
  std::fprintf(stream_, "%s\n", line.c_str());
  std::fflush(stream_);
  // The bar is drawn again only if one was showing.
  if (redraw) {
    draw();
  }
}

void ProgressBar::finish() {
  if (!enabled_ || finished_) {
    return;
  }
  finished_ = true;
  // percent_ stays -1 until update first draws, so a bar never drawn stays undrawn.
  if (percent_ >= 0) {
    draw();
    std::fputc('\n', stream_);
    std::fflush(stream_);
    // Zeroed after the newline, so the destructor's erase leaves the finished line alone.
    drawnWidth_ = 0;
    SetStderrLineOpen(false);
  }
}

}  // namespace boxwander::cli
