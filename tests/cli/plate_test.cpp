// Plates through the tool whole, on files OpenImageIO writes: windows, channels, parts,
// sample types, attributes and compression pass through, and pixels the effect leaves
// alone keep their stored values bit for bit.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "cli/io/image_io.h"
#include "tests/cli/tool_fixture.h"

namespace boxwander::cli {
namespace {

// One part of a file: its spec and its samples as stored.
struct Part {
  OIIO::ImageSpec spec;
  std::vector<unsigned char> bytes;
};

// A part whose every channel holds a different value at every pixel, in the channel types
// the image spec declares, with colour above alpha now and then (glows) when `glow`.
Part Filled(OIIO::ImageSpec spec, bool glow = false) {
  // The buffer holds every pixel with each channel in its own declared type, so its size is
  // image_bytes(true), which counts per-channel sizes rather than the default format's.
  Part part{spec, std::vector<unsigned char>(spec.image_bytes(true))};
  // The bytes of one whole pixel across all channels, each in its own type; RGBA half with a float
  // Z and three half diffuse channels comes to 4*2 + 4 + 3*2 = 18 bytes.
  const std::size_t stride = spec.pixel_bytes(true);
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(spec.image_pixels()); ++i) {
    std::size_t offset = 0;
    for (int c = 0; c < spec.nchannels; ++c) {
      const bool alpha = c == spec.alpha_channel;
      // The value falls in 0..1 and depends on both pixel and channel; pixel 0, channel 1 gives 11
      // % 97 / 96, about 0.115.
      float v = static_cast<float>((i * 37 + c * 11) % 97) / 96.0f;
      // Alpha is lifted into 0.25..1 so it is never zero, except on every fifth pixel with `glow`,
      // where alpha is 0 and the colour is raised by 0.5 so it stands above alpha.
      if (alpha)
        v = glow && i % 5 == 0 ? 0.0f : 0.25f + 0.75f * v;
      else if (glow && i % 5 == 0)
        v += 0.5f;
      // The type is taken per channel, so parts that mix half and float channels are filled in
      // their stored layout.
      const OIIO::TypeDesc type = spec.channelformat(c);
      // The float is converted into the channel's type and written at byte i * stride + offset,
      // the channel's place within pixel i.
      OIIO::convert_pixel_values(OIIO::TypeFloat, &v, type,
                                 part.bytes.data() + static_cast<std::size_t>(i) * stride + offset,
                                 1);
      offset += type.size();
    }
  }
  return part;
}

// Each Part is written as one subimage. The file's native per-channel types are passed through
// with TypeUnknown, so the bytes land as given.
void Write(const std::string& path, const std::vector<Part>& parts) {
  auto out = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(out) << OIIO::geterror();
  std::vector<OIIO::ImageSpec> specs;
  for (const Part& p : parts)
    specs.push_back(p.spec);
  // With several parts, the overload taking a count and the spec array declares every subimage up
  // front. Each later part is then opened with AppendSubimage before its pixels are written.
  bool ok = parts.size() > 1 ? out->open(path, static_cast<int>(specs.size()), specs.data())
                             : out->open(path, specs[0]);
  // `ok` carries any failure forward, so nothing more is opened or written after the first failing
  // call.
  for (std::size_t s = 0; ok && s < parts.size(); ++s) {
    if (s > 0)
      ok = out->open(path, specs[s], OIIO::ImageOutput::AppendSubimage);
    ok = ok && out->write_image(OIIO::TypeUnknown, parts[s].bytes.data());
  }
  // close() is only reached when every open and write succeeded. The ASSERT returns from this void
  // helper on failure.
  ASSERT_TRUE(ok && out->close()) << out->geterror();
}

// Every subimage of a file is read back in its native per-channel types. The UnassociatedAlpha
// hint asks the reader not to premultiply straight alpha, so the bytes can be compared with what
// Filled wrote.
std::vector<Part> Read(const std::string& path) {
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(path, &config);
  std::vector<Part> parts;
  // A file that fails to open records a test failure and yields no parts.
  if (!in) {
    ADD_FAILURE() << path << ": " << OIIO::geterror();
    return parts;
  }
  // seek_subimage fails past the last subimage, which ends the loop.
  for (int s = 0; in->seek_subimage(s, 0); ++s) {
    Part p{in->spec(), std::vector<unsigned char>(in->spec().image_bytes(true))};
    // Channels 0 to nchannels of subimage s at MIP level 0 are read with TypeUnknown, keeping each
    // channel's stored type to match the buffer size from image_bytes(true).
    EXPECT_TRUE(in->read_image(s, 0, 0, p.spec.nchannels, OIIO::TypeUnknown, p.bytes.data()));
    parts.push_back(std::move(p));
  }
  return parts;
}

// The first type becomes the spec's default format. The per-channel list then overrides it.
OIIO::ImageSpec Spec(int width, int height, std::vector<std::string> names,
                     std::vector<OIIO::TypeDesc> types) {
  OIIO::ImageSpec spec(width, height, static_cast<int>(names.size()), types[0]);
  spec.channelnames = std::move(names);
  spec.channelformats = std::move(types);
  // The constructor may guess an alpha channel from the channel count. Resetting it means only a
  // channel named exactly "A" counts, so "diffuse.A" or a three-channel normals part has no alpha
  // here.
  spec.alpha_channel = -1;
  for (int c = 0; c < spec.nchannels; ++c) {
    if (spec.channelnames[c] == "A")
      spec.alpha_channel = c;
  }
  return spec;
}

// One channel's samples of a part, by name, as floats.
std::vector<float> Channel(const Part& part, const std::string& name) {
  // channelindex gives -1 for a name the part lacks. That records a failure and returns an empty
  // vector.
  const int c = part.spec.channelindex(name);
  EXPECT_GE(c, 0) << name;
  std::vector<float> values;
  if (c < 0)
    return values;
  // The channel's byte offset within a pixel is the sum of the sizes of the channels before it,
  // since types may differ per channel.
  std::size_t offset = 0;
  for (int k = 0; k < c; ++k)
    offset += part.spec.channelformat(k).size();
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(part.spec.image_pixels()); ++i) {
    float v = 0;
    OIIO::convert_pixel_values(
        part.spec.channelformat(c),
        part.bytes.data() + static_cast<std::size_t>(i) * part.spec.pixel_bytes(true) + offset,
        OIIO::TypeFloat, &v, 1);
    values.push_back(v);
  }
  return values;
}

// Both windows are packed into one string, so a failed comparison prints all eight numbers at
// once.
std::string Windows(const OIIO::ImageSpec& s) {
  return "data " + std::to_string(s.x) + "," + std::to_string(s.y) + " " + std::to_string(s.width) +
         "x" + std::to_string(s.height) + ", display " + std::to_string(s.full_x) + "," +
         std::to_string(s.full_y) + " " + std::to_string(s.full_width) + "x" +
         std::to_string(s.full_height);
}

// Shorthands for the sample types used in the cases below.
const OIIO::TypeDesc kHalf = OIIO::TypeDesc::HALF;
const OIIO::TypeDesc kFloat = OIIO::TypeDesc::FLOAT;
const OIIO::TypeDesc k8 = OIIO::TypeDesc::UINT8;
const OIIO::TypeDesc k16 = OIIO::TypeDesc::UINT16;

// A chain across the middle of a 64 x 48 plate, and a mask that draws nothing.
const std::vector<std::string> kChain = {"--path", "M 4 10 L 58 30", "--max-width", "8", "--time",
                                         "50",     "--on-original",  "--quiet"};
// The path is a lone point with no second vertex.
const std::vector<std::string> kNothing = {"--path", "M 5 5", "--on-original", "--quiet"};

class Plates : public Tool {
 protected:
  // The tool is run as "render IN -o OUT" plus `more`, with paths made by the fixture. A nonzero
  // exit fails the test and returns early, so err_ keeps only a successful run's error output.
  void render(const std::string& in, const std::string& out, std::vector<std::string> more) {
    std::vector<std::string> args = {"render", path(in), "-o", path(out)};
    args.insert(args.end(), more.begin(), more.end());
    const Outcome r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    err_ = r.err;
  }
  // The error output of the last successful render, checked by tests for the tool's notes and
  // warnings.
  std::string err_;
};

TEST_F(Plates, ADataWindowIsPlacedInTheDisplayWindowAndTheChainLandsAsOnTheFullPlate) {
  // The same picture twice: stored in a data window, and over the whole display window
  // with clear pixels around it.
  OIIO::ImageSpec window = Spec(40, 24, {"R", "G", "B", "A"}, {kHalf, kHalf, kHalf, kHalf});
  // The 40 x 24 data window starts at (12, 9) inside a 64 x 48 display window at the origin.
  window.x = 12;
  window.y = 9;
  window.full_width = 64;
  window.full_height = 48;
  const Part inner = Filled(window);
  Write(path("window.exr"), {inner});
  OIIO::ImageSpec full = Spec(64, 48, {"R", "G", "B", "A"}, {kHalf, kHalf, kHalf, kHalf});
  // The whole plate starts as zero bytes, which are 0.0 in half, so pixels outside the copied
  // window are clear.
  Part whole{full, std::vector<unsigned char>(full.image_bytes(true))};
  for (int y = 0; y < 24; ++y)
    std::memcpy(&whole.bytes[((y + 9) * 64 + 12) * 8], &inner.bytes[y * 40 * 8], 40 * 8);
  Write(path("full.exr"), {whole});

  render("window.exr", "window-out.exr", kChain);
  render("full.exr", "full-out.exr", kChain);
  const Image drawn = ReadImage(path("full-out.exr"));
  // The full-plate render must differ from its input, so the chain really drew something.
  EXPECT_NE(FirstDifference(drawn, ReadImage(path("full.exr"))), "");
  EXPECT_EQ(FirstDifference(ReadImage(path("window-out.exr")), drawn), "");
  const OIIO::ImageSpec out = Read(path("window-out.exr"))[0].spec;
  EXPECT_EQ(out.full_width, 64);
  EXPECT_EQ(out.full_height, 48);
  // The data window takes in what the chain drew outside it.
  EXPECT_LE(out.x, 12) << Windows(out);
  EXPECT_LE(out.y, 9) << Windows(out);
  // 12 + 40 = 52 and 9 + 24 = 33 are the input window's right and bottom edges. The output window
  // may grow past them but never shrink.
  EXPECT_GE(out.x + out.width, 52) << Windows(out);
  EXPECT_GE(out.y + out.height, 33) << Windows(out);
}

TEST_F(Plates, MaskCoordinatesArePlateCoordinatesWhereverTheDisplayWindowStarts) {
  OIIO::ImageSpec spec = Spec(64, 48, {"R", "G", "B", "A"}, {kHalf, kHalf, kHalf, kHalf});
  const Part at0 = Filled(spec);
  Write(path("at0.exr"), {at0});
  // The data and display windows move together, so the same bytes keep their place relative to the
  // display window. The image simply starts at (-6, -2).
  spec.x = spec.full_x = -6;
  spec.y = spec.full_y = -2;
  Write(path("moved.exr"), {Part{spec, at0.bytes}});
  render("at0.exr", "at0-out.exr", kChain);
  std::vector<std::string> moved = kChain;
  moved[1] = "M -2 8 L 52 28";  // kChain's path, in the moved plate's coordinates
  render("moved.exr", "moved-out.exr", moved);
  EXPECT_EQ(FirstDifference(ReadImage(path("moved-out.exr")), ReadImage(path("at0-out.exr"))), "");
}

TEST_F(Plates, WindowsPassThroughWithNegativeOriginsAndOverscan) {
  struct Case {
    const char* name;
    int x, y, width, height;  // the data window in a 64 x 48 display window at (-6, -2)
  };
  // Overscan reaches 10 pixels past the display window left and right (-16..68 against -6..58) and
  // 8 above and below (-10..54 against -2..46). The inside window lies wholly within the display
  // window.
  const Case cases[] = {{"overscan", -16, -10, 84, 64}, {"inside", 3, 5, 30, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OIIO::ImageSpec spec =
        Spec(c.width, c.height, {"R", "G", "B", "A"}, {kHalf, kHalf, kHalf, kHalf});
    spec.x = c.x;
    spec.y = c.y;
    spec.full_x = -6;
    spec.full_y = -2;
    spec.full_width = 64;
    spec.full_height = 48;
    const Part in = Filled(spec);
    Write(path("in.exr"), {in});
    // With nothing drawn, both the windows and every stored byte must come back unchanged.
    render("in.exr", "out.exr", kNothing);
    const Part out = Read(path("out.exr"))[0];
    EXPECT_EQ(Windows(out.spec), Windows(spec));
    EXPECT_EQ(out.bytes, in.bytes);
  }
}

TEST_F(Plates, OtherChannelsLayersAndPartsComeBackIdentical) {
  // The beauty part mixes a float Z with half channels, so the per-channel types have to survive
  // as well as the names.
  const OIIO::ImageSpec beauty =
      Spec(64, 48, {"R", "G", "B", "A", "Z", "diffuse.R", "diffuse.G", "diffuse.B"},
           {kHalf, kHalf, kHalf, kHalf, kFloat, kHalf, kHalf, kHalf});
  OIIO::ImageSpec aov = Spec(64, 48, {"N.X", "N.Y", "N.Z"}, {kFloat, kFloat, kFloat});
  // The second part's name attribute must be kept on output.
  aov.attribute("name", "normals");
  const Part first = Filled(beauty);
  const Part second = Filled(aov);
  Write(path("in.exr"), {first, second});
  render("in.exr", "out.exr", kChain);
  const std::vector<Part> out = Read(path("out.exr"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].spec.channelnames, beauty.channelnames);
  for (int c = 0; c < beauty.nchannels; ++c)
    EXPECT_EQ(out[0].spec.channelformat(c), beauty.channelformat(c)) << beauty.channelnames[c];
  for (const char* name : {"Z", "diffuse.R", "diffuse.G", "diffuse.B"})
    EXPECT_EQ(Channel(out[0], name), Channel(first, name)) << name;
  // The drawn colour channel must differ, or the sameness of the others would prove nothing.
  EXPECT_NE(Channel(out[0], "R"), Channel(first, "R"));  // the chain is drawn
  EXPECT_EQ(out[1].spec.get_string_attribute("name"), "normals");
  EXPECT_EQ(out[1].bytes, second.bytes);
}

TEST_F(Plates, AttributesAndCompressionAreKeptOrChosen) {
  struct Case {
    const char* file;
    const char* compression;
    std::vector<std::string> more;
    const char* expected;
  };
  const Case cases[] = {{"piz.exr", "piz", {}, "piz"},
                        {"dwaa.exr", "dwaa", {}, "dwaa"},
                        {"lzw.tif", "lzw", {}, "lzw"},
                        {"chosen.exr", "piz", {"--compression", "zip"}, "zip"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const bool exr = std::string(c.file).ends_with(".exr");
    OIIO::ImageSpec spec =
        Spec(64, 48, {"R", "G", "B", "A"}, std::vector<OIIO::TypeDesc>(4, exr ? kHalf : k16));
    spec.attribute("compression", c.compression);
    spec.attribute("studio:shot", "sh010");
    // The rational is passed as two ints, numerator then denominator, and read back as the text
    // "24000/1001".
    spec.attribute("FramesPerSecond", OIIO::TypeRational, std::vector<int>{24000, 1001}.data());
    spec.attribute("PixelAspectRatio", 2.0f);
    Write(path(c.file), {Filled(spec)});
    std::vector<std::string> args = kChain;
    args.insert(args.end(), c.more.begin(), c.more.end());
    render(c.file, std::string("out-") + c.file, args);
    const OIIO::ImageSpec out = Read(path(std::string("out-") + c.file))[0].spec;
    EXPECT_EQ(out.get_string_attribute("compression"), c.expected);
    if (exr) {  // TIFF has tags for neither
      EXPECT_EQ(out.get_string_attribute("studio:shot"), "sh010");
      const OIIO::ParamValue* fps = out.find_attribute("FramesPerSecond");
      ASSERT_NE(fps, nullptr);
      EXPECT_EQ(fps->get_string(), "24000/1001");
    }
    EXPECT_FLOAT_EQ(out.get_float_attribute("PixelAspectRatio"), 2.0f);
    EXPECT_EQ(out.get_string_attribute("Software"), "Boxwander 1.0.0");
    // The default sample format must not change through the render.
    EXPECT_EQ(out.format, spec.format);
  }
}

TEST_F(Plates, AnRgbPlateStaysRgbUnlessTheResultNeedsAlpha) {
  for (const char* file : {"rgb.exr", "rgb.png"}) {
    SCOPED_TRACE(file);
    const bool exr = std::string(file).ends_with(".exr");
    Write(
        path(file),
        {Filled(Spec(64, 48, {"R", "G", "B"}, std::vector<OIIO::TypeDesc>(3, exr ? kHalf : k8)))});
    render(file, std::string("on-") + file, kChain);
    // With --on-original, an RGB input stays at three channels.
    EXPECT_EQ(Read(path(std::string("on-") + file))[0].spec.nchannels, 3);
    // Without On Original the chain stands on transparent black: alpha is needed.
    render(file, std::string("clear-") + file,
           {"--path", "M 4 10 L 58 30", "--time", "50", "--quiet"});
    const OIIO::ImageSpec clear = Read(path(std::string("clear-") + file))[0].spec;
    EXPECT_EQ(clear.nchannels, 4);
    EXPECT_EQ(clear.alpha_channel, 3);
  }
}

// The rectangles the chain covers, from --rects-json.
bool InsideARect(const nlohmann::json& chain, int x, int y) {
  for (const auto& r : chain["rects"]) {
    const double cx = r["center"][0], cy = r["center"][1];
    const double hw = r["halfWidth"], hh = r["halfHeight"];
    if (std::abs(x + 0.5 - cx) <= hw + 1 && std::abs(y + 0.5 - cy) <= hh + 1)
      return true;
  }
  return false;
}

TEST_F(Plates, UntouchedPixelsKeepTheirStoredValuesInEveryFormatAndDepth) {
  struct Case {
    const char* file;
    std::vector<std::string> channels;
    OIIO::TypeDesc type;
    // Glow cases put colour over zero alpha, which only premultiplied data can hold.
    bool glow;        // colour above alpha where alpha is 0 (premultiplied files only)
    bool associated;  // a TIFF's alpha marked associated
  };
  const std::vector<std::string> rgba = {"R", "G", "B", "A"};
  const Case cases[] = {
      {"half.exr", rgba, kHalf, true, true},          {"float.exr", rgba, kFloat, true, true},
      {"grey.exr", {"Y"}, kHalf, false, false},       {"rgba8.png", rgba, k8, false, false},
      {"rgba16.png", rgba, k16, false, false},        {"straight16.tif", rgba, k16, false, false},
      {"premultiplied16.tif", rgba, k16, true, true}, {"float.tif", rgba, kFloat, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OIIO::ImageSpec spec =
        Spec(64, 48, c.channels, std::vector<OIIO::TypeDesc>(c.channels.size(), c.type));
    // Straight-alpha cases mark the samples as unassociated for the writer.
    if (!c.associated)
      spec.attribute("oiio:UnassociatedAlpha", 1);
    const Part in = Filled(spec, c.glow);
    Write(path(c.file), {in});
    // Nothing drawn: the file comes back bit for bit.
    render(c.file, std::string("nothing-") + c.file, kNothing);
    const Part same = Read(path(std::string("nothing-") + c.file))[0];
    EXPECT_EQ(same.spec.channelnames, in.spec.channelnames);
    EXPECT_EQ(same.bytes, in.bytes);
    // A chain: every pixel outside its rectangles as stored.
    std::vector<std::string> args = kChain;
    // The tool writes the rectangles the chain covers to chain.json, read below once the render is
    // done.
    args.insert(args.end(), {"--rects-json", path("chain.json")});
    render(c.file, std::string("chain-") + c.file, args);
    const Part out = Read(path(std::string("chain-") + c.file))[0];
    ASSERT_EQ(out.bytes.size(), in.bytes.size());
    const nlohmann::json chain = nlohmann::json::parse(std::ifstream(path("chain.json")));
    // With no rectangles, every changed pixel would fail the check. An empty list also means the
    // chain drew nothing.
    ASSERT_FALSE(chain["rects"].empty());
    const std::size_t stride = in.spec.pixel_bytes(true);
    int changed = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        // 64 and 48 are the plate's size, and pixels are stored row by row.
        const std::size_t at = static_cast<std::size_t>(y * 64 + x) * stride;
        // Whole pixels are compared byte for byte. Any pixel that differs must lie near a
        // rectangle of the chain.
        if (std::memcmp(&out.bytes[at], &in.bytes[at], stride) == 0)
          continue;
        ++changed;
        EXPECT_TRUE(InsideARect(chain, x, y)) << "pixel " << x << "," << y;
      }
    }
    // Some pixel must change, or the check above holds vacuously.
    EXPECT_GT(changed, 0);
  }
}

TEST_F(Plates, TheLayerIsChosenAsACompositorWouldOrByName) {
  const OIIO::ImageSpec spec = Spec(
      64, 48, {"diffuse.R", "diffuse.G", "diffuse.B", "diffuse.A", "spec.R", "spec.G", "spec.B"},
      std::vector<OIIO::TypeDesc>(7, kHalf));
  const Part in = Filled(spec);
  Write(path("aov.exr"), {in});
  // This render omits --quiet, so the tool's note on which layer it chose reaches err_.
  render("aov.exr", "first.exr",
         {"--path", "M 4 10 L 58 30", "--max-width", "8", "--time", "50", "--on-original"});
  EXPECT_NE(err_.find("the effect draws on the layer diffuse (diffuse.R, diffuse.G, diffuse.B, "
                      "diffuse.A); --layer NAME chooses another"),
            std::string::npos)
      << err_;
  const Part first = Read(path("first.exr"))[0];
  EXPECT_NE(Channel(first, "diffuse.R"), Channel(in, "diffuse.R"));
  EXPECT_EQ(Channel(first, "spec.R"), Channel(in, "spec.R"));

  render("aov.exr", "named.exr",
         {"--path", "M 4 10 L 58 30", "--max-width", "8", "--time", "50", "--on-original",
          "--layer", "spec"});
  // Once a layer is named, the note is not printed.
  EXPECT_EQ(err_.find("draws on"), std::string::npos) << err_;
  const Part named = Read(path("named.exr"))[0];
  EXPECT_EQ(Channel(named, "diffuse.R"), Channel(in, "diffuse.R"));
  EXPECT_NE(Channel(named, "spec.R"), Channel(in, "spec.R"));

  // run is called directly because render asserts success, and this call must fail.
  const Outcome missing = run({"render", path("aov.exr"), "-o", path("x.exr"), "--path",
                               "M 4 10 L 58 30", "--layer", "beauty"});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.err.find("has no layer beauty"), std::string::npos) << missing.err;
  // The error lists the file's layers.
  EXPECT_NE(missing.err.find("(its layers: diffuse, spec)"), std::string::npos) << missing.err;
}

TEST_F(Plates, DepthChoosesTheSampleTypeAndWarnsOnceWhereItClips) {
  Write(path("in.exr"),
        {Filled(Spec(64, 48, {"R", "G", "B", "A"}, std::vector<OIIO::TypeDesc>(4, kFloat)))});
  render("in.exr", "half.exr", {"--path", "M 4 10 L 58 30", "--depth", "half", "--quiet"});
  EXPECT_EQ(Read(path("half.exr"))[0].spec.format, kHalf);
  EXPECT_EQ(err_.find("clips"), std::string::npos) << err_;
  // Three frames render to f.0001.tif through f.0003.tif with two jobs. The clipping warning must
  // still appear only once.
  render("in.exr", "f.####.tif",
         {"--path", "M 4 10 L 58 30", "--depth", "16", "--frames", "1-3", "--jobs", "2",
          "--progress", "none"});
  EXPECT_EQ(Read(path("f.0002.tif"))[0].spec.format, k16);
  const auto first = err_.find("--depth 16 clips values above 1.0");
  EXPECT_NE(first, std::string::npos) << err_;
  // The search resumes 20 characters into the first warning, past its own "clips", so any later
  // match would be a second warning.
  EXPECT_EQ(err_.find("clips", first + 20), std::string::npos) << err_;
}

}  // namespace
}  // namespace boxwander::cli
