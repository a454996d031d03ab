/*
 * Lists the names a module file exports by parsing its bytes, without loading it. ExportedNames
 * picks the ELF or PE reader from the file's first bytes. ElfExports walks the 24-byte entries of
 * .dynsym and takes each name from .dynstr. PeExports follows the header offset at 0x3C to the PE
 * header, then to the export entry of the optional header's data directories, and maps each
 * relative address to a file offset through the section table. Every read goes through Bytes, so a
 * table that runs off the file becomes a std::runtime_error rather than a read past the buffer.
 */
#include "validate/module_exports.h"

#include <algorithm>
#include <stdexcept>

#include "minihost/elf_section.h"

namespace boxwander::validate {
namespace {

// Bounds-checked little-endian reads: a damaged file is an answer, never a crash.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> image) : image_(image) {}

  // Assembles the value from its highest byte down, so bytes 0x34 0x12 read with bytes 2 give
  // 0x1234. bytes must lie between 1 and 8 for the result to fit.
  std::uint64_t read(std::uint64_t offset, int bytes) const {
    if (!inside(offset, static_cast<std::uint64_t>(bytes))) {
      throw std::runtime_error("a table runs past the end of the file");
    }
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
      value = (value << 8) | image_[offset + static_cast<std::uint64_t>(i)];
    }
    return value;
  }
  std::uint32_t u32(std::uint64_t offset) const {
    return static_cast<std::uint32_t>(read(offset, 4));
  }
  std::uint16_t u16(std::uint64_t offset) const {
    return static_cast<std::uint16_t>(read(offset, 2));
  }
  // A string with no terminator reaches the end of the image, where read throws.
  std::string text(std::uint64_t offset) const {
    std::string s;
    for (std::uint64_t at = offset;; ++at) {
      const auto c = static_cast<char>(read(at, 1));
      if (c == '\0') {
        return s;
      }
      s.push_back(c);
    }
  }
  // Checking offset first and then comparing size with the room left avoids overflow in offset +
  // size: for a 10-byte image, offset 8 and size 4 fail since 4 > 2.
  bool inside(std::uint64_t offset, std::uint64_t size) const {
    return offset <= image_.size() && size <= image_.size() - offset;
  }

 private:
  std::span<const std::uint8_t> image_;
};

std::vector<std::string> ElfExports(std::span<const std::uint8_t> image) {
  constexpr std::uint64_t kSymbolSize = 24;  // Elf64_Sym
  constexpr unsigned kBindLocal = 0;
  constexpr unsigned kTypeNone = 0;
  const minihost::ElfSection symbols = minihost::FindElfSection(image, ".dynsym");
  const minihost::ElfSection strings = minihost::FindElfSection(image, ".dynstr");
  std::vector<std::string> names;
  // A file without .dynsym has no dynamic exports, so the answer is an empty list rather than an
  // error.
  if (!symbols.found) {
    return names;
  }
  const Bytes table(symbols.bytes);
  const Bytes text(strings.bytes);
  // Steps by whole entries; a trailing partial entry is not read.
  for (std::uint64_t at = 0; at + kSymbolSize <= symbols.bytes.size(); at += kSymbolSize) {
    const std::uint32_t name = table.u32(at);
    const auto info = static_cast<unsigned>(table.read(at + 4, 1));
    const std::uint16_t section = table.u16(at + 6);
    // The high nibble of info is the binding and the low nibble the type; section index 0 marks a
    // symbol defined elsewhere.
    if (section == 0 || (info >> 4) == kBindLocal || (info & 0xF) == kTypeNone) {
      continue;  // imported, local, or a linker's marker such as _edata
    }
    names.push_back(text.text(name));
  }
  return names;
}

std::vector<std::string> PeExports(std::span<const std::uint8_t> image) {
  const Bytes file(image);
  const std::uint64_t pe = file.u32(0x3C);
  if (file.u32(pe) != 0x00004550) {  // "PE\0\0"
    throw std::runtime_error("no PE signature");
  }
  const std::uint64_t coff = pe + 4;
  const std::uint16_t sectionCount = file.u16(coff + 2);
  const std::uint16_t optionalSize = file.u16(coff + 16);
  const std::uint64_t optional = coff + 20;
  // 0x20B is the PE32+ magic; the offsets below are only valid for that layout.
  if (file.u16(optional) != 0x20B) {
    throw std::runtime_error("not a 64-bit (PE32+) file");
  }
  // Offset 108 holds the number of data directories, and the export directory is the first one, at
  // 112 (address) and 116 (size).
  if (file.u32(optional + 108) == 0) {
    return {};  // no data directories at all
  }
  const std::uint32_t exportRva = file.u32(optional + 112);
  const std::uint32_t exportSize = file.u32(optional + 116);
  if (exportRva == 0 || exportSize == 0) {
    return {};
  }
  const std::uint64_t sections = optional + optionalSize;
  // Each section header is 40 bytes: virtual size at 8, address at 12, raw size at 16, raw offset
  // at 20. With address 0x1000, size 0x200 and raw offset 0x400, address 0x1010 maps to 0x410.
  const auto offsetOf = [&](std::uint32_t rva) -> std::uint64_t {
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
      const std::uint64_t s = sections + 40u * i;
      const std::uint32_t address = file.u32(s + 12);
      const std::uint32_t size = std::max(file.u32(s + 8), file.u32(s + 16));
      if (rva >= address && rva - address < size) {
        return std::uint64_t{file.u32(s + 20)} + (rva - address);
      }
    }
    throw std::runtime_error("an export table address lies in no section");
  };
  const std::uint64_t directory = offsetOf(exportRva);
  // Export directory fields: ordinal base at 16, function count at 20, name count at 24, then the
  // address, name and ordinal tables at 28, 32 and 36.
  const std::uint32_t ordinalBase = file.u32(directory + 16);
  const std::uint32_t functionCount = file.u32(directory + 20);
  const std::uint32_t nameCount = file.u32(directory + 24);
  // Bounding the function count by the file size also bounds the flag vector allocated below.
  if (nameCount > functionCount || functionCount > image.size()) {
    throw std::runtime_error("the export table's counts do not fit the file");
  }
  std::vector<std::string> names;
  std::vector<bool> named(functionCount, false);
  if (nameCount != 0) {
    const std::uint64_t nameTable = offsetOf(file.u32(directory + 32));
    const std::uint64_t ordinalTable = offsetOf(file.u32(directory + 36));
    for (std::uint32_t i = 0; i < nameCount; ++i) {
      names.push_back(file.text(offsetOf(file.u32(nameTable + 4u * i))));
      const std::uint16_t index = file.u16(ordinalTable + 2u * i);
      // An ordinal outside the address table is ignored instead of marking a slot.
      if (index < functionCount) {
        named[index] = true;
      }
    }
  }
  // Exports reachable by ordinal alone count too; empty slots of the table do not.
  if (functionCount != 0) {
    const std::uint64_t functions = offsetOf(file.u32(directory + 28));
    for (std::uint32_t i = 0; i < functionCount; ++i) {
      // Unnamed slots with a nonzero address become "#" plus base plus slot: base 1 and slot 2
      // give "#3".
      if (!named[i] && file.u32(functions + 4u * i) != 0) {
        names.push_back("#" + std::to_string(ordinalBase + i));
      }
    }
  }
  return names;
}

}  // namespace

// Chooses the reader by the ELF magic 0x7F "ELF" or the "MZ" of a DOS header; anything else
// throws.
std::vector<std::string> ExportedNames(std::span<const std::uint8_t> image) {
  if (image.size() >= 4 && image[0] == 0x7F && image[1] == 'E' && image[2] == 'L' &&
      image[3] == 'F') {
    return ElfExports(image);  // its LoadError is a std::runtime_error
  }
  if (image.size() >= 2 && image[0] == 'M' && image[1] == 'Z') {
    return PeExports(image);
  }
  throw std::runtime_error("neither an ELF module nor a PE DLL");
}

}  // namespace boxwander::validate
