/*
 * Checks how samples move between the effect's scales and the scales stored in files, then reads
 * and writes real image files in a temporary directory through ReadImage and WriteImage. The
 * SampleConvert test walks every value through ToFile and FileSample<T>::From. The round-trip
 * tests build a Pattern image, write it, read it back and compare each pixel byte for byte. Some
 * files are written directly through OpenImageIO so the channel layout is under the test's
 * control. The failure test expects a CliError naming the file, and uses the fixture's listing to
 * check that nothing was left in the directory.
 */
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "cli/common/cli_error.h"
#include "cli/io/image_io.h"
#include "cli/io/sample_convert.h"
#include "tests/common/temp_dir.h"

namespace boxwander::cli {
namespace {

namespace fs = std::filesystem;

TEST(SampleConvert, SixteenBitScalesRoundToTheNearest) {
  // The effect's 16-bit scale ends at 32768, not 65535, so this covers every effect value.
  for (std::uint32_t q = 0; q <= 32768; ++q) {
    const std::uint16_t file = ToFile(static_cast<std::uint16_t>(q));
    // Nearest to q * 65535 / 32768, the one tie (16384) going up.
    EXPECT_LE(std::abs(file - q * 65535.0 / 32768.0), 0.5) << q;
    // Every effect value comes back unchanged from its file value.
    ASSERT_EQ(FileSample<std::uint16_t>::From(file), q);
  }
  EXPECT_EQ(ToFile(std::uint16_t{16384}), 32768);
  // ToFile clamps rather than wraps: 40000 is above 32768, so it is written as the file maximum.
  EXPECT_EQ(ToFile(std::uint16_t{40000}), 65535);  // beyond full scale counts as full
  // The reverse direction covers every 16-bit file value, each landing within half a step of v *
  // 32768 / 65535; for example, 65535 comes back as 32768.
  for (std::uint32_t v = 0; v <= 65535; ++v) {
    const std::uint16_t q = FileSample<std::uint16_t>::From(static_cast<std::uint16_t>(v));
    ASSERT_LT(std::abs(q - v * 32768.0 / 65535.0), 0.5) << v;
  }
  // 8-bit file samples scale onto the same 0..32768 range, so 255 becomes 32768.
  for (std::uint32_t v = 0; v <= 255; ++v) {
    const std::uint16_t q = FileSample<std::uint16_t>::From(static_cast<std::uint8_t>(v));
    ASSERT_LT(std::abs(q - v * 32768.0 / 255.0), 0.5) << v;
  }
  // Floats converted to a fixed depth clamp to the ends, and NaN reads as 0 instead of an
  // arbitrary value.
  EXPECT_EQ(FileSample<std::uint8_t>::From(1.5f), 255);
  EXPECT_EQ(FileSample<std::uint8_t>::From(-0.5f), 0);
  EXPECT_EQ(FileSample<std::uint8_t>::From(std::nanf("")), 0);
  EXPECT_EQ(FileSample<std::uint16_t>::From(0.5f), 16384);
}

// The fixture provides dir_ and path(); listing() returns the bare file names, so a test can
// compare them before and after a call.
class ImageFiles : public test::TempDirTest {
 protected:
  // Files in the directory, to see that nothing partial is left behind.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

// Every channel of every pixel different, straight alpha with colour under alpha 0.
template <class P, class F>
Image Pattern(PixelFormat format, F value) {
  // A 7 x 5 image has 35 pixels, so value() is called with indices 0 to 139, one per channel.
  Image image(format, 7, 5);
  P* p = image.pixels<P>();
  for (std::int64_t i = 0; i < image.pixelCount(); ++i) {
    p[i] = {value(i * 4), value(i * 4 + 1), value(i * 4 + 2), value(i * 4 + 3)};
  }
  // Pixel 3 keeps its colour under an alpha of zero, so a writer that premultiplies or drops
  // hidden colour would fail the byte comparison.
  p[3].alpha = value(0) * 0;
  return image;
}

template <class P>
void ExpectSamePixels(const Image& a, const Image& b) {
  ASSERT_EQ(a.format(), b.format());
  ASSERT_EQ(a.width(), b.width());
  ASSERT_EQ(a.height(), b.height());
  for (std::int64_t i = 0; i < a.pixelCount(); ++i) {
    // memcmp compares raw bytes, so for float pixels a -0.0 read back as 0.0 would also count as a
    // difference.
    ASSERT_EQ(std::memcmp(&a.pixels<P>()[i], &b.pixels<P>()[i], sizeof(P)), 0) << "pixel " << i;
  }
}

TEST_F(ImageFiles, EachDepthRoundTripsThroughItsFileFormat) {
  const Image eight = Pattern<Pixel8>(
      PixelFormat::k8, [](std::int64_t i) { return static_cast<std::uint8_t>(i * 37 % 256); });
  WriteImage(path("a.png"), eight);
  ExpectSamePixels<Pixel8>(ReadImage(path("a.png")), eight);

  const Image sixteen = Pattern<Pixel16>(PixelFormat::k16, [](std::int64_t i) {
    // The modulus 32769 keeps every value inside the effect's 0..32768 range.
    return static_cast<std::uint16_t>(i * 7919 % 32769);
  });
  WriteImage(path("b.png"), sixteen);
  ExpectSamePixels<Pixel16>(ReadImage(path("b.png")), sixteen);
  // In the file the effect's 0..32768 spans 0..65535.
  Image scale(PixelFormat::k16, 1, 1);
  // The fields run alpha first, while the file stores R, G, B, A. Each field is scaled by 65535 /
  // 32768: R 16384 becomes 32768, G 0 stays 0, B 1 becomes 2, and A 32768 becomes 65535.
  scale.pixels<Pixel16>()[0] = {32768, 16384, 0, 1};
  WriteImage(path("scale.png"), scale);
  std::uint16_t stored[4] = {};
  auto in = OIIO::ImageInput::open(path("scale.png"));
  ASSERT_TRUE(in && in->read_image(0, 0, 0, 4, OIIO::TypeDesc::UINT16, stored));
  EXPECT_EQ(std::vector<std::uint16_t>(stored, stored + 4),
            (std::vector<std::uint16_t>{32768, 0, 2, 65535}));
  in.reset();
  WriteImage(path("b.tif"), sixteen);
  ExpectSamePixels<Pixel16>(ReadImage(path("b.tif")), sixteen);

  const Image real = Pattern<PixelFloat>(PixelFormat::kFloat, [](std::int64_t i) {
    // For indices 0 to 139 the values run from -0.5 to about 9.37.
    return static_cast<float>(i) * 0.071f - 0.5f;  // beyond 0..1 both ways
  });
  // Float TIFF keeps straight colour as it is (EXR premultiplies; see the tool's tests).
  WriteImage(path("c.tif"), real);
  ExpectSamePixels<PixelFloat>(ReadImage(path("c.tif")), real);
  // The five files are a.png, b.png, scale.png, b.tif and c.tif; no temporary file remains beside
  // them.
  EXPECT_EQ(listing().size(), 5u);
}

TEST_F(ImageFiles, FileChannelsBecomeOpaqueOrGreyAndDepthCanBeChosen) {
  // An RGB and a grey 8-bit file, written directly.
  const std::uint8_t rgb[] = {10, 20, 30, 200, 150, 100};
  const std::uint8_t grey[] = {0, 255};
  for (const auto& [name, channels, data] :
       {std::tuple{"rgb.png", 3, rgb}, std::tuple{"grey.png", 1, grey}}) {
    auto out = OIIO::ImageOutput::create(path(name));
    ASSERT_TRUE(out &&
                out->open(path(name), OIIO::ImageSpec(2, 1, channels, OIIO::TypeDesc::UINT8)));
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, data) && out->close());
  }
  const Image a = ReadImage(path("rgb.png"));
  // A file without alpha reads as opaque, with its colour channels placed after the alpha field.
  EXPECT_EQ(a.pixels<Pixel8>()[1], (Pixel8{255, 200, 150, 100}));
  const Image g = ReadImage(path("grey.png"));
  // A single grey channel is copied into all three colour fields.
  EXPECT_EQ(g.pixels<Pixel8>()[0], (Pixel8{255, 0, 0, 0}));
  EXPECT_EQ(g.pixels<Pixel8>()[1], (Pixel8{255, 255, 255, 255}));

  // Channels beyond colour and alpha (depth, a render's other layers) are left unread.
  {
    // There are six float channels, with alpha at index 3 and Z at index 4.
    OIIO::ImageSpec spec(2, 1, 6, OIIO::TypeDesc::FLOAT);
    spec.channelnames = {"R", "G", "B", "A", "Z", "N.x"};
    spec.alpha_channel = 3;
    spec.z_channel = 4;
    const float layers[] = {0.1f, 0.2f, 0.3f, 1.0f, 7.0f, 8.0f,
                            0.4f, 0.5f, 0.6f, 1.0f, 9.0f, 10.0f};
    auto out = OIIO::ImageOutput::create(path("layers.exr"));
    ASSERT_TRUE(out && out->open(path("layers.exr"), spec));
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, layers) && out->close());
  }
  const Image layers = ReadImage(path("layers.exr"));
  // Only the first four channels (R, G, B and A) are taken, reordered with alpha first; Z and N.x
  // are dropped.
  EXPECT_EQ(layers.pixels<PixelFloat>()[0], (PixelFloat{1.0f, 0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(layers.pixels<PixelFloat>()[1], (PixelFloat{1.0f, 0.4f, 0.5f, 0.6f}));

  const Image as16 = ReadImage(path("rgb.png"), PixelFormat::k16);
  // For example, 10 * 32768 / 255 is about 1285.02, which rounds to 1285.
  EXPECT_EQ(as16.pixels<Pixel16>()[0], (Pixel16{32768, 1285, 2570, 3855}));  // v * 32768 / 255
  const Image asFloat = ReadImage(path("rgb.png"), PixelFormat::kFloat);
  EXPECT_EQ(asFloat.pixels<PixelFloat>()[1],
            (PixelFloat{1.0f, 200 / 255.0f, 150 / 255.0f, 100 / 255.0f}));
}

TEST_F(ImageFiles, FailuresNameTheFileAndLeaveNothingBehind) {
  // A file named .png whose bytes are not a valid image, so opening it fails while decoding.
  std::ofstream(path("corrupt.png")) << "\x89PNG but not really";
  // A regular file, so creating a directory below it for a.file/out.png must fail.
  std::ofstream(path("a-file")) << "x";
  const Image image(PixelFormat::k8, 2, 2);
  WriteImage(path("kept.png"), image);
  // The snapshot is taken after setup, so the final check sees only files the failing calls might
  // have left.
  const auto before = listing();

  struct Case {
    const char* name;
    std::function<void()> run;
    std::string says;
  };
  const Case cases[] = {
      {"missing input", [&] { ReadImage(path("missing.png")); }, path("missing.png") + ": "},
      {"corrupt input", [&] { ReadImage(path("corrupt.png")); }, path("corrupt.png") + ": "},
      {"unknown format", [&] { WriteImage(path("out.nosuchformat"), image); },
       path("out.nosuchformat") + ": "},
      {"unknown format found early", [&] { CheckImageFormat(path("out.nosuchformat")); },
       path("out.nosuchformat") + ": "},
      {"directory is a file", [&] { WriteImage(path("a-file/out.png"), image); },
       "cannot create the directory"},
      // libjpeg would print and end the process; the tool refuses first.
      {"wider than JPEG holds",
       [&] { WriteImage(path("wide.jpg"), Image(PixelFormat::k8, 65501, 1)); },
       path("wide.jpg") + ": JPEG holds at most 65500 pixels across and down"},
      {"depth", [] { ParseDepth("24"); }, "--depth: expected 8, 16 or 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.run();
      // A call that returns normally is a failure. An exception other than CliError is not caught,
      // so it also fails the test.
      ADD_FAILURE() << "succeeded";
    } catch (const CliError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // Equal listings mean that no partial output, temporary file or stray directory was created by
  // any case.
  EXPECT_EQ(listing(), before);
}

}  // namespace
}  // namespace boxwander::cli
