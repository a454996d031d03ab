#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace boxwander::validate {

// The names a module file exports, read from its bytes without loading it: the defined
// global dynamic symbols of an ELF module (functions and data, not the linker's markers), the
// export table of a PE DLL (an export without a name as "#ordinal"). Throws std::runtime_error,
// saying what is wrong, for a file that is neither or whose tables lie outside it.
std::vector<std::string> ExportedNames(std::span<const std::uint8_t> image);

}  // namespace boxwander::validate
