/*
 * Parses the --frames text into a FrameList and answers the list's questions over its runs.
 * ParseFrameList splits the text at commas and ParseItem turns each item into a run that ends on
 * its step. A check over the runs sorted by first frame then refuses any frame two runs share,
 * which SharedFrame finds by solving two congruences. The list keeps the runs in the order written
 * along with their total count. Its iterator walks them frame by frame, slice cuts out a span by
 * position, and text writes the runs back in the form the parser takes.
 */
#include "cli/controls/frame_list.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

#include "cli/common/cli_error.h"
#include "cli/common/number_text.h"

namespace boxwander::cli {
namespace {

constexpr const char* kForm =
    "a list of frames A, ranges A-B and stepped ranges A-BxN, such as 1001-1100x2,1200 "
    "(whole numbers from 0)";

CliError Refusal(const std::string& what) {
  return CliError("--frames: " + what);
}

// Only digits are taken, so signs, spaces and '+' are refused; since nothing but digits reaches
// ReadInt32, a failed read is reported as a number beyond int32.
std::int32_t Number(std::string_view digits, std::string_view item) {
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    throw Refusal("expected " + std::string(kForm) + ", found '" + std::string(item) + "'");
  const std::optional<std::int32_t> value = ReadInt32(digits);
  if (!value) {
    throw Refusal(std::string(digits) + " is beyond the last frame, " +
                  std::to_string(std::numeric_limits<std::int32_t>::max()));
  }
  return *value;
}

FrameRun ParseItem(std::string_view item) {
  const std::size_t dash = item.find('-');
  if (dash == std::string_view::npos)
    return {Number(item, item), Number(item, item), 1};
  // The 'x' is looked for only after the dash, so "5x2" with no range fails as a number.
  const std::size_t x = item.find('x', dash);
  const std::int32_t first = Number(item.substr(0, dash), item);
  const std::int32_t last = Number(item.substr(dash + 1, x - dash - 1), item);
  const std::int32_t step = x == std::string_view::npos ? 1 : Number(item.substr(x + 1), item);
  // Number takes no sign, so this refuses only a step of 0.
  if (step < 1)
    throw Refusal("the step of " + std::string(item) + " must be 1 or more");
  if (last < first) {
    throw Refusal(std::string(item) + " runs backwards; write " + std::to_string(last) + "-" +
                  std::to_string(first) + " (a list renders in the order written)");
  }
  // The run ends on its last frame, so that its text and its count agree.
  const std::int32_t onStep =
      static_cast<std::int32_t>(first + (std::int64_t{last} - first) / step * step);
  return {first, onStep, step};
}

// The inverse of a modulo m (a and m coprime, m >= 1).
std::int64_t Inverse(std::int64_t a, std::int64_t m) {
  // Extended Euclid, keeping only the coefficient of a: Inverse(3, 7) ends with t0 = -2,
  // normalised to 5, and 3 * 5 = 15 is 1 modulo 7. With m = 1 the loop does not run and the result
  // is 0.
  std::int64_t r0 = m, r1 = a % m, t0 = 0, t1 = 1;
  while (r1 != 0) {
    const std::int64_t q = r0 / r1;
    r0 = std::exchange(r1, r0 - q * r1);
    t0 = std::exchange(t1, t0 - q * t1);
  }
  return ((t0 % m) + m) % m;
}

// The smallest frame two runs share, if any. Both progressions meet where
// x = a.first (mod a.step) and x = b.first (mod b.step); steps below 2^31 keep every
// product below 2^62.
std::optional<std::int64_t> SharedFrame(const FrameRun& a, const FrameRun& b) {
  const std::int64_t low = std::max(a.first, b.first);
  const std::int64_t high = std::min(a.last, b.last);
  if (low > high)
    return std::nullopt;
  const std::int64_t g = std::gcd(std::int64_t{a.step}, std::int64_t{b.step});
  const std::int64_t gap = std::int64_t{b.first} - a.first;
  // Two progressions hold a common number only when g divides the difference of their starts, so
  // 0-20x4 and 1-21x2 share none.
  if (gap % g != 0)
    return std::nullopt;
  const std::int64_t bStep = b.step / g;
  // k solves a.step * k = gap modulo b.step after dividing all three by g; for a = 0-20x4 and b =
  // 2-20x6, g = 2, bStep = 3 and k = 1 * Inverse(2, 3) % 3 = 2.
  const std::int64_t k = bStep == 1 ? 0
                                    : (((gap / g) % bStep + bStep) % bStep) *
                                          Inverse((a.step / g) % bStep, bStep) % bStep;
  const std::int64_t period = a.step * bStep;
  // A number on both steps; moved to the first such number from `low` on.
  std::int64_t x = a.first + a.step * k;
  // Continuing the example, x = 8 and the period is 12; x is at or past low 2 and less than a
  // period beyond it, so it stays 8, the smallest frame both runs share. Below low, whole periods
  // are added, rounding up.
  x = x >= low ? x - (x - low) / period * period : x + (low - x + period - 1) / period * period;
  if (x > high)
    return std::nullopt;
  return x;
}

std::string RunText(const FrameRun& run) {
  std::string text = std::to_string(run.first);
  if (run.last != run.first)
    text += "-" + std::to_string(run.last);
  // A single frame is written alone and its step is dropped: {5, 5, 3} gives "5".
  if (run.step != 1 && run.last != run.first)
    text += "x" + std::to_string(run.step);
  return text;
}

}  // namespace

FrameList::Iterator& FrameList::Iterator::operator++() noexcept {
  const FrameRun& run = (*runs_)[run_];
  frame_ += run.step;
  if (frame_ > run.last) {
    ++run_;
    // Past the last run the frame is set to 0, so the iterator equals end(), which compares run
    // index and frame.
    frame_ = run_ < runs_->size() ? (*runs_)[run_].first : 0;
  }
  return *this;
}

FrameList::FrameList(std::vector<FrameRun> runs) : runs_(std::move(runs)) {
  for (const FrameRun& run : runs_)
    count_ += run.count();
}

std::int32_t FrameList::smallest() const noexcept {
  // Starts from first() and last(), so the list must hold a run; for the list 10,1-3 smallest is 1
  // while first is 10.
  std::int32_t m = first();
  for (const FrameRun& run : runs_)
    m = std::min(m, run.first);
  return m;
}

std::int32_t FrameList::largest() const noexcept {
  std::int32_t m = last();
  for (const FrameRun& run : runs_)
    m = std::max(m, run.last);
  return m;
}

bool FrameList::contains(std::int32_t frame) const noexcept {
  return std::any_of(runs_.begin(), runs_.end(), [frame](const FrameRun& run) {
    return frame >= run.first && frame <= run.last &&
           (std::int64_t{frame} - run.first) % run.step == 0;
  });
}

bool FrameList::contiguous() const noexcept {
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    // A run of more than one frame with a step above 1 breaks it, as does a run that does not
    // start right after the previous one ends: 1-3,4 is contiguous, 4,1-3 is not.
    if ((runs_[i].step != 1 && runs_[i].first != runs_[i].last) ||
        (i > 0 && std::int64_t{runs_[i].first} != std::int64_t{runs_[i - 1].last} + 1))
      return false;
  }
  return true;
}

FrameList FrameList::slice(std::int64_t from, std::int64_t count) const {
  std::vector<FrameRun> part;
  for (const FrameRun& run : runs_) {
    if (count <= 0)
      break;
    const std::int64_t n = run.count();
    // Whole runs before the from-th frame are skipped, and from then counts inside the run where
    // it falls; for 1001-1099x2 (50 frames), slice(10, 5) gives 1021-1029x2.
    if (from >= n) {
      from -= n;
      continue;
    }
    const std::int64_t take = std::min(n - from, count);
    part.push_back({static_cast<std::int32_t>(run.first + from * run.step),
                    static_cast<std::int32_t>(run.first + (from + take - 1) * run.step), run.step});
    count -= take;
    from = 0;
  }
  return FrameList(std::move(part));
}

std::string FrameList::text() const {
  std::string text;
  for (const FrameRun& run : runs_)
    text += (text.empty() ? "" : ",") + RunText(run);
  return text;
}

FrameList ParseFrameList(std::string_view text) {
  if (text.empty())
    throw Refusal(std::string("no frames given; expected ") + kForm);
  std::vector<FrameRun> runs;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(start, comma - start);
    // Catches leading, trailing and doubled commas, as in ",1" or "1,,2".
    if (item.empty())
      throw Refusal("an empty item in '" + std::string(text) + "'; expected " + kForm);
    runs.push_back(ParseItem(item));
    if (comma == std::string_view::npos)
      break;
    start = comma + 1;
  }
  // Each frame once: a frame written twice would be rendered twice into one file.
  std::vector<const FrameRun*> byFirst;
  for (const FrameRun& run : runs)
    byFirst.push_back(&run);
  // Sorting pointers leaves the runs in the order written for the FrameList; only the check sees
  // them sorted by first frame.
  std::stable_sort(byFirst.begin(), byFirst.end(),
                   [](const FrameRun* a, const FrameRun* b) { return a->first < b->first; });
  for (std::size_t i = 0; i < byFirst.size(); ++i) {
    // A run that starts after run i's last frame cannot share a frame with it, and neither can any
    // run after it in this order, so the inner loop stops there. 1-10x2,4-6 is refused with "frame
    // 5 is listed twice (in 1-9x2 and 4-6)".
    for (std::size_t j = i + 1; j < byFirst.size() && byFirst[j]->first <= byFirst[i]->last; ++j) {
      if (const auto frame = SharedFrame(*byFirst[i], *byFirst[j])) {
        throw Refusal("frame " + std::to_string(*frame) + " is listed twice (in " +
                      RunText(*byFirst[i]) + " and " + RunText(*byFirst[j]) + ")");
      }
    }
  }
  return FrameList(std::move(runs));
}

}  // namespace boxwander::cli
