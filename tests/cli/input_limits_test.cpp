// Inputs the tool refuses before rendering: pictures whose data ends early or is damaged,
// and headers declaring more pixels than the limit, run as a user runs the tool.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli/io/image_io.h"
#include "tests/cli/tool_fixture.h"

namespace boxwander::cli {
namespace {

const char kPath[] = "M 3 4 L 90 60";

// Large enough that a cut or a damaged run lands in the pixel data, with noise so that
// every format compresses it into real data.
Image NoisyPicture() {
  Image image(PixelFormat::k8, 96, 64);
  for (std::int64_t i = 0; i < image.pixelCount(); ++i)
    image.pixels<Pixel8>()[i] = PicturePixel<Pixel8>(i);
  return image;
}

void Overwrite(const std::string& file, std::int64_t at, std::int64_t count, char byte) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(at);
  f << std::string(static_cast<std::size_t>(count), byte);
}

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int k = size - 1; k >= 0; --k)
    v = v << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(k)));
  return v;
}

// Where a little-endian TIFF's first strip of pixel data starts: StripOffsets (tag 273)
// of its first directory, in place when one strip, else the first entry of the list.
std::uint32_t FirstStripOffset(const std::string& file) {
  const std::string bytes = test::ReadFile(file);
  const std::uint32_t directory = LittleEndian(bytes, 4, 4);
  const std::uint32_t entries = LittleEndian(bytes, directory, 2);
  for (std::uint32_t e = 0; e < entries; ++e) {
    const std::size_t at = directory + 2 + 12 * e;
    if (LittleEndian(bytes, at, 2) != 273)
      continue;
    const int size = LittleEndian(bytes, at + 2, 2) == 3 ? 2 : 4;
    const std::uint32_t value = LittleEndian(bytes, at + 8, 4);
    return LittleEndian(bytes, LittleEndian(bytes, at + 4, 4) == 1 ? at + 8 : value, size);
  }
  ADD_FAILURE() << "no StripOffsets in " << file;
  return 0;
}

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string BigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

std::string Chunk(const std::string& type, const std::string& data) {
  return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data +
         BigEndian(Crc32(type + data));
}

// A well-formed 74-byte PNG whose header declares 32768 x 32768 RGBA pixels (4 GiB as
// read) over six bytes of data: a stored zlib block and its checksum.
void WriteHugeDeclaringPng(const std::string& file) {
  const std::string header = BigEndian(32768) + BigEndian(32768) + std::string("\x08\x06\0\0\0", 5);
  const std::string data = std::string("\x78\x01\x01\x06\x00\xf9\xff", 7) + std::string(6, '\0') +
                           std::string("\x00\x06\x00\x01", 4);
  std::ofstream(file, std::ios::binary)
      << "\x89PNG\r\n\x1a\n" + Chunk("IHDR", header) + Chunk("IDAT", data) + Chunk("IEND", "");
}

std::int64_t FilesIn(const fs::path& dir) {
  return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
}

TEST_F(Tool, TruncatedOrDamagedInputsAreRefusedInEveryFormat) {
  struct Case {
    const char* name;
    const char* extension;
    std::function<void(const std::string&)> spoil;
    const char* says;
  };
  const auto cutTo = [](double share) {
    return [share](const std::string& file) {
      fs::resize_file(file, static_cast<std::uintmax_t>(fs::file_size(file) * share));
    };
  };
  const auto damageMiddle = [](char byte) {
    return [byte](const std::string& file) {
      Overwrite(file, static_cast<std::int64_t>(fs::file_size(file) / 2), 32, byte);
    };
  };
  const char* const kEnds = "the file ends early";
  const char* const kDamaged = "the picture data is damaged";
  const Case cases[] = {
      {"png cut in half", "png", cutTo(0.5), kEnds},
      {"png damaged", "png", damageMiddle('Z'), kDamaged},
      // Every row is there; the image library would not look further.
      {"png without its end chunk", "png",
       [](const std::string& file) { fs::resize_file(file, fs::file_size(file) - 12); }, kEnds},
      {"jpeg cut in half", "jpg", cutTo(0.5), kEnds},
      // Only the end-of-image marker missing: every row decodes, the file is still short.
      {"jpeg without its last two bytes", "jpg",
       [](const std::string& file) { fs::resize_file(file, fs::file_size(file) - 2); }, kEnds},
      // JPEG has no checksum: damage shows where it breaks the structure, as a run of
      // 0xFF bytes reads as broken markers.
      {"jpeg damaged", "jpg", damageMiddle('\xff'), kEnds},
      // OpenImageIO writes the directory last, so a cut loses it.
      {"tiff cut in half", "tif", cutTo(0.5), kEnds},
      // Deflate checks its stream only where it ends; libtiff stops reading a strip once
      // its rows are full, so damage in the middle may read as other pixels. The start of
      // the first strip (the deflate stream's own header) is always checked.
      {"tiff damaged", "tif",
       [](const std::string& file) { Overwrite(file, FirstStripOffset(file), 4, 'Z'); }, kDamaged},
      {"exr cut in half", "exr", cutTo(0.5), kEnds},
      {"exr damaged", "exr", damageMiddle('Z'), kDamaged},
  };
  const Image picture = NoisyPicture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = path(std::string("in.") + c.extension);
    WriteImage(in, picture);
    // The file is whole before it is spoiled.
    ASSERT_EQ(run({"render", in, "-o", path("whole.png"), "--path", kPath}).status, 0);
    fs::remove(path("whole.png"));
    c.spoil(in);
    const Outcome r = run({"render", in, "-o", path("out.png"), "--path", kPath});
    EXPECT_EQ(r.status, 2);
    // One line of the tool's: nothing from a library.
    EXPECT_TRUE(r.err.starts_with("boxwander: " + in + ": " + c.says)) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(FilesIn(dir_), 1);
    fs::remove(in);
  }
}

// The test's own process cannot run under an address-space limit when it is built with
// AddressSanitizer, whose shadow memory needs terabytes of it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCanLimitMemory = false;
#else
constexpr bool kCanLimitMemory = true;
#endif

TEST_F(Tool, APictureDeclaringMorePixelsThanTheLimitIsRefusedBeforeAnythingIsAllocated) {
  WriteHugeDeclaringPng(path("huge.png"));
  ASSERT_EQ(fs::file_size(path("huge.png")), 74u);
  WriteImage(path("seq.0.png"), NoisyPicture());
  fs::copy_file(path("huge.png"), path("seq.1.png"));
  WriteImage(path("small.png"), NoisyPicture());  // 96 x 64 = 6144 pixels
  const std::int64_t inputs = FilesIn(dir_);

  // Under 1 GiB of address space, allocating the 4 GiB the header asks for would fail
  // with another message: the limit's line shows that nothing was allocated first.
  const auto limited = [&](std::vector<std::string> args) {
    args.insert(args.begin(), BOXWANDER_TOOL);
    if (kCanLimitMemory)
      args.insert(args.begin(), {"/bin/sh", "-c", "ulimit -v 1048576 && exec \"$0\" \"$@\""});
    return test::RunKeepingStderr(std::move(args), path("stderr.txt"));
  };
  const std::string limitLine = path("huge.png") +
                                ": the file declares 32768 x 32768 pixels (about 21.5 GB to "
                                "read and render), more than the limit of 900000000 (30000 x "
                                "30000) pixels; --max-pixels N raises the limit\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string says;
  };
  const Case refused[] = {
      {"render", {"render", path("huge.png"), "-o", path("out.png"), "--path", kPath}, limitLine},
      {"preview", {"preview", path("huge.png"), "--path", kPath}, limitLine},
      // Checked with the sequence's headers, before frame 0 renders.
      {"sequence",
       {"render", path("seq.#.png"), "-o", path("out.#.png"), "--path", kPath, "--frames", "0-1"},
       path("seq.1.png") + ": the file declares 32768 x 32768 pixels"},
      {"lowered limit",
       {"render", path("small.png"), "-o", path("out.png"), "--path", kPath, "--max-pixels",
        "6143"},
       path("small.png") + ": the file declares 96 x 64 pixels (about 0.0 GB to read and render), "
                           "more than the limit of 6143 pixels"},
      // Past the check, the file fails as it is: out of memory here, or its six bytes of
      // data where 4 GiB were declared.
      {"raised limit",
       {"render", path("huge.png"), "-o", path("out.png"), "--path", kPath, "--max-pixels",
        "2000000000"},
       path("huge.png") + (kCanLimitMemory ? ": out of memory" : ": the file ends early")},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const Outcome r = limited(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find("boxwander: " + c.says), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(FilesIn(dir_), inputs);
  }
  // The limit is inclusive.
  EXPECT_EQ(limited({"render", path("small.png"), "-o", path("out.png"), "--path", kPath,
                     "--max-pixels", "6144"})
                .status,
            0);
  EXPECT_TRUE(fs::exists(path("out.png")));
}

}  // namespace
}  // namespace boxwander::cli
