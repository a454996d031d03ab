#pragma once

#include <string>

#include "cli/io/plate.h"

namespace boxwander::cli {

struct PlateWriting {
  std::string compression;  // OpenImageIO's name, with its quality ("dwaa:45"); empty: the input's
};

// Writes the plate in the format the file name's extension names: in the plate's own
// format, every part, channel, sample type, window and attribute as they are, plus Software
// naming the tool. Another format gets what it can hold: the layer's part; only the layer's
// channels where it holds no others; the display window where it has none; one sample type.
// Encoded in memory, then written whole or not at all by WriteWholeFile. Throws CliError
// naming the file.
void WritePlate(const std::string& path, const Plate& plate, const PlateWriting& writing = {});

// What the Software attribute of every written plate says.
std::string SoftwareName();

}  // namespace boxwander::cli
