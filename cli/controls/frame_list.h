#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace boxwander::cli {

// Frames first, first + step, ... up to last, which is one of them.
struct FrameRun {
  std::int32_t first = 0;
  std::int32_t last = 0;
  std::int32_t step = 1;
  std::int64_t count() const noexcept { return (std::int64_t{last} - first) / step + 1; }
};

// The frames of a run, in the order they render: runs one after another, no frame twice.
// Held as runs, so that 0-2147483647 costs no more than 0-9.
class FrameList {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::int32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::int32_t*;
    using reference = std::int32_t;

    Iterator() = default;
    Iterator(const std::vector<FrameRun>* runs, std::size_t run, std::int64_t frame)
        : runs_(runs), run_(run), frame_(frame) {}
    std::int32_t operator*() const noexcept { return static_cast<std::int32_t>(frame_); }
    Iterator& operator++() noexcept;
    Iterator operator++(int) noexcept {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const noexcept {
      return run_ == other.run_ && frame_ == other.frame_;
    }

   private:
    const std::vector<FrameRun>* runs_ = nullptr;
    std::size_t run_ = 0;
    std::int64_t frame_ = 0;
  };

  // Frame 0 alone.
  FrameList() : FrameList(0) {}
  explicit FrameList(std::int32_t frame) : runs_{{frame, frame, 1}}, count_(1) {}
  // Runs as they are (not empty, each last on its step); overlaps are the parser's to refuse.
  explicit FrameList(std::vector<FrameRun> runs);

  std::int64_t count() const noexcept { return count_; }
  std::int32_t first() const noexcept { return runs_.front().first; }
  // The last frame to render (not the largest, when the list is not in order).
  std::int32_t last() const noexcept { return runs_.back().last; }
  std::int32_t smallest() const noexcept;
  std::int32_t largest() const noexcept;
  bool contains(std::int32_t frame) const noexcept;
  // Whether the frames are first..last, each once, one after another.
  bool contiguous() const noexcept;
  const std::vector<FrameRun>& runs() const noexcept { return runs_; }

  // `count` frames from the `from`-th (0-based), in order.
  FrameList slice(std::int64_t from, std::int64_t count) const;
  // The list as --frames takes it: "1001-1099x2,1200".
  std::string text() const;

  Iterator begin() const noexcept { return {&runs_, 0, runs_.front().first}; }
  Iterator end() const noexcept { return {&runs_, runs_.size(), 0}; }

 private:
  std::vector<FrameRun> runs_;
  std::int64_t count_ = 0;
};

// The --frames syntax: a comma-separated list of frames A, ranges A-B and stepped ranges
// A-BxN (every Nth frame from A up to B), whole numbers from 0; "1001-1100x2,1200". The
// frames render in the order written; a range must run upwards and no frame may be listed
// twice. Throws CliError naming --frames.
FrameList ParseFrameList(std::string_view text);

}  // namespace boxwander::cli
