/*
 * Checks a numbered input sequence before any frame renders, and reads one frame's picture.
 * CheckInputSequence compares each listed frame's header size with the first frame's.
 * ReadInputFrame reads the frame's own file, or the pattern itself when it has no frame number.
 */
#include "cli/input_sequence.h"

#include <filesystem>

#include "cli/common/cli_error.h"
#include "cli/io/image_io.h"

namespace boxwander::cli {

void CheckInputSequence(const std::string& pattern, const FrameList& frames,
                        const ReadOptions& reading) {
  std::string firstName;
  std::pair<std::int32_t, std::int32_t> firstSize;
  for (const std::int32_t f : frames) {
    const std::string name = FrameFileName(pattern, f);
    std::error_code error;
    // The error_code overload does not throw, so a filesystem error while probing is reported as a
    // missing frame.
    if (!std::filesystem::exists(name, error)) {
      throw CliError("input sequence: " + name + " (frame " + std::to_string(f) + ") is missing");
    }
    const auto size = ImageSize(name, reading);
    // An empty firstName means no frame has been checked yet, so the first frame's size becomes
    // the reference for the rest.
    if (firstName.empty()) {
      firstName = name;
      firstSize = size;
    } else if (size != firstSize) {
      const auto text = [](std::pair<std::int32_t, std::int32_t> s) {
        return std::to_string(s.first) + "x" + std::to_string(s.second);
      };
      throw CliError("input sequence: " + name + " is " + text(size) + ", " + firstName + " is " +
                     text(firstSize) + "; every frame needs the same size");
    }
  }
}

Image ReadInputFrame(const std::string& pattern, std::int32_t frame, const ReadOptions& reading,
                     AlphaStorage* stored) {
  return ReadImage(HasFrameNumber(pattern) ? FrameFileName(pattern, frame) : pattern, reading,
                   stored);
}

}  // namespace boxwander::cli
