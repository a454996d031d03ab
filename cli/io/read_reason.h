#pragma once

#include <string>

namespace boxwander::cli {

// Why a picture could not be read, in the tool's words: the file ends early, or (when the
// header was read and the pixels were not) its data is damaged; then the library's own
// reason without its decoration (its prefix, and the file's name, which the tool's line
// already gives).
enum class ReadStage { kHeader, kPixels };
std::string ReadFailureReason(const std::string& libraryText, const std::string& path,
                              ReadStage stage);

}  // namespace boxwander::cli
