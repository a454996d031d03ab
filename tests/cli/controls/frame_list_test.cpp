/*
 * Tests the parsing of frame lists written as comma-separated frames A, ranges A-B and stepped
 * ranges A-BxN, which keep their frames in the order written. Each accepted list is checked for
 * its frames, count, first, last and the text it shows. That text must parse back to the same
 * frames. Refusals are checked by the start of the message FailureOf captures. A brute-force
 * search over small pairs of runs checks that overlap detection names the smallest shared frame,
 * and further tests cover slicing, contiguity and membership.
 */
#include "cli/controls/frame_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/failure_of.h"

namespace boxwander::cli {
namespace {

// Copies the whole iterator range, so each comparison checks every frame in order and not just how
// many there are.
std::vector<std::int32_t> Frames(const FrameList& list) {
  return {list.begin(), list.end()};
}

TEST(FrameList, TakesRangesStepsAndListsInTheOrderWritten) {
  const struct {
    const char* text;
    std::vector<std::int32_t> frames;
    const char* shown;  // as a worker's --frames repeats it
  } good[] = {
      {"12", {12}, "12"},
      {"3-7", {3, 4, 5, 6, 7}, "3-7"},
      {"1001-1010x3,1050", {1001, 1004, 1007, 1010, 1050}, "1001-1010x3,1050"},
      {"1-10x4", {1, 5, 9}, "1-9x4"},  // a step that misses B stops before it
      {"1,5,10-12", {1, 5, 10, 11, 12}, "1,5,10-12"},
      {"50,1-3", {50, 1, 2, 3}, "50,1-3"},
      {"7-7x5", {7}, "7"},
      {"0-4x2,1-5x2", {0, 2, 4, 1, 3, 5}, "0-4x2,1-5x2"},  // interleaved, never meeting
      {"2147483646-2147483647", {2147483646, 2147483647}, "2147483646-2147483647"},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.text);
    const FrameList list = ParseFrameList(c.text);
    EXPECT_EQ(Frames(list), c.frames);
    EXPECT_EQ(list.count(), static_cast<std::int64_t>(c.frames.size()));
    EXPECT_EQ(list.first(), c.frames.front());
    EXPECT_EQ(list.last(), c.frames.back());
    EXPECT_EQ(list.text(), c.shown);
    // Reparsing the shown text must give the same frames. For example, "1-10x4" gives 1, 5 and 9,
    // since the next step, 13, passes 10, so it is shown as "1-9x4" and loses nothing.
    EXPECT_EQ(Frames(ParseFrameList(list.text())), c.frames);
  }
  // Counted, not listed: the longest range costs no more than a short one.
  EXPECT_EQ(ParseFrameList("0-2147483647").count(), 2147483648);
  // The last stepped frame is 2147 x 1000000, because one more step, 2148000000, passes
  // 2147483647.
  EXPECT_EQ(ParseFrameList("0-2147483647x1000000").last(), 2147000000);
}

// In the overlap messages, runs are shown trimmed to their last frame. For example, 0-100x6 ends
// at 96 and 2-100x4 at 98, and frame 6 is the first both reach (0+6 and 2+4).
TEST(FrameList, RefusesWhatCannotBeReadOrRendersAFrameTwice) {
  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {"",
       "--frames: no frames given; expected a list of frames A, ranges A-B and stepped "
       "ranges A-BxN, such as 1001-1100x2,1200 (whole numbers from 0)"},
      {"1,,2", "--frames: an empty item in '1,,2'; expected a list"},
      {"1,", "--frames: an empty item in '1,'"},
      {"7-3", "--frames: 7-3 runs backwards; write 3-7 (a list renders in the order written)"},
      {"1-10x0", "--frames: the step of 1-10x0 must be 1 or more"},
      {"1-5,3", "--frames: frame 3 is listed twice (in 1-5 and 3)"},
      {"0-100x6,2-100x4", "--frames: frame 6 is listed twice (in 0-96x6 and 2-98x4)"},
      {"99999999999", "--frames: 99999999999 is beyond the last frame, 2147483647"},
      {"-", "--frames: expected a list"},
      {"5-",
       "--frames: expected a list of frames A, ranges A-B and stepped ranges A-BxN, such "
       "as 1001-1100x2,1200 (whole numbers from 0), found '5-'"},
      {"-5", "--frames: expected a list"},
      {"5x2", "--frames: expected a list"},
      {"1-2-3", "--frames: expected a list"},
      {"1-9x", "--frames: expected a list"},
      {"1-9x-2", "--frames: expected a list"},
      {"a-b", "--frames: expected a list"},
      {"+1-2", "--frames: expected a list"},
      {"1 - 2", "--frames: expected a list"},
      {"1, 2", "--frames: expected a list"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    // rfind(message, 0) == 0 holds only when the failure starts with the message, so a case may
    // give just the head of a longer message. The full failure is streamed when it does not match.
    EXPECT_EQ(FailureOf([&] { ParseFrameList(c.text); }).rfind(c.message, 0), 0u)
        << FailureOf([&] { ParseFrameList(c.text); });
  }
}

// Two stepped runs share a frame only where both steps land: every pair of small runs,
// against the frames counted one by one.
TEST(FrameList, FindsTheSmallestSharedFrameOfAnyTwoRuns) {
  // Builds the "first-lastxstep" text of one stepped run.
  const auto runText = [](int first, int last, int step) {
    return std::to_string(first) + "-" + std::to_string(last) + "x" + std::to_string(step);
  };
  for (int a = 0; a < 6; ++a)
    for (int sa = 1; sa <= 5; ++sa)
      for (int b = 0; b < 9; ++b)
        for (int sb = 1; sb <= 6; ++sb) {
          const int lastA = a + 12, lastB = b + 7;
          int shared = -1;
          // Scanning downward from run A's last frame leaves the smallest frame on both runs. For
          // example, with a=0, sa=2, b=1 and sb=3, run A is 0, 2, ..., 12 and run B is 1, 4, 7, so
          // shared ends as 4.
          for (int f = lastA; f >= a; --f) {
            if ((f - a) % sa == 0 && f >= b && f <= lastB && (f - b) % sb == 0)
              shared = f;
          }
          const std::string text = runText(a, lastA, sa) + "," + runText(b, lastB, sb);
          SCOPED_TRACE(text);
          const std::string failure = FailureOf([&] { ParseFrameList(text); });
          if (shared < 0) {
            // A pair with no common frame must parse without any failure.
            EXPECT_EQ(failure, "");
          } else {
            EXPECT_EQ(
                failure.rfind("--frames: frame " + std::to_string(shared) + " is listed twice", 0),
                0u)
                << failure;
          }
        }
  // Steps whose common period passes 2^31: found without stepping through the frames.
  EXPECT_EQ(FailureOf([] { ParseFrameList("5-2147483647x65537,12-2147483647x65539"); }),
            "--frames: frame 2147385347 is listed twice (in 5-2147450884x65537 and "
            "12-2147450886x65539)");
}

TEST(FrameList, SlicesKeepTheOrderAcrossRuns) {
  const FrameList list = ParseFrameList("1001-1010x3,1050,7-9");  // 1001 1004 1007 1010 1050 7 8 9
  std::vector<std::int32_t> joined;
  // The three slices cover all eight frames. Reparsing each slice's text and joining the results
  // shows that slicing keeps the written order across run boundaries.
  for (const auto& [from, count] : {std::pair{0, 3}, {3, 3}, {6, 2}}) {
    const FrameList part = list.slice(from, count);
    EXPECT_EQ(part.count(), count);
    for (const std::int32_t frame : ParseFrameList(part.text()))
      joined.push_back(frame);
  }
  EXPECT_EQ(joined, Frames(list));
  // The middle slice crosses from the stepped run into 1050 and 7-9, so its text lists single
  // frames.
  EXPECT_EQ(list.slice(3, 3).text(), "1010,1050,7");
  // Contiguous means the frames, in written order, rise by exactly one each time. So split ranges
  // like "3-4,5-7" qualify, but a step or a backward jump ("5,3-4") does not.
  EXPECT_TRUE(ParseFrameList("3-7").contiguous());
  EXPECT_TRUE(ParseFrameList("3-4,5-7").contiguous());
  EXPECT_FALSE(ParseFrameList("3-7x2").contiguous());
  EXPECT_FALSE(ParseFrameList("5,3-4").contiguous());
  EXPECT_TRUE(list.contains(1007));
  EXPECT_FALSE(list.contains(1008));
}

}  // namespace
}  // namespace boxwander::cli
