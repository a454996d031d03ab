#pragma once

#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace boxwander::cli {

// Encodes a picture in memory in the format `name`'s extension picks, so that no library
// writes or names a file of its own: `write` opens the output it is given under the name
// it is given and writes the pixels. `shown` names the file in errors; `width` and `height`
// are checked against the format's limits first. OpenImageIO's EXR writer ignores the
// in-memory proxy for files of several parts, which go through a file in memory instead
// (`parts`). Throws CliError.
using EncodeWriter = std::function<void(OIIO::ImageOutput& out, const std::string& opened)>;
std::vector<unsigned char> EncodeToMemory(const std::string& name, const std::string& shown,
                                          std::int64_t width, std::int64_t height,
                                          const EncodeWriter& write, std::size_t parts = 1);

}  // namespace boxwander::cli
