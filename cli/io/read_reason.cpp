#include "cli/io/read_reason.h"

#include <array>
#include <cctype>
#include <string_view>

namespace boxwander::cli {
namespace {

// How the image libraries start a message: nothing a user needs.
constexpr std::array<std::string_view, 6> kPrefixes = {
    "JPEG error: ", "PNG read error: ",      "Failed OpenEXR read: ",
    "Read error: ", "Could not open file: ", "TIFFReadScanline: ",
};

// Words with which the libraries say that the data stopped before the picture did.
constexpr std::array<std::string_view, 7> kEndedEarly = {
    "premature end",
    "unexpected end",
    "end of file",
    "not enough image data",
    "failed to read directory",
    "read error",
    "truncated",
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

void EraseAll(std::string& text, const std::string& what) {
  if (what.empty())
    return;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at))
    text.erase(at, what.size());
}

std::string Trimmed(std::string text) {
  const auto isJunk = [](char c) { return c == ' ' || c == '.' || c == ','; };
  while (!text.empty() && isJunk(text.back()))
    text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && isJunk(text[start]))
    ++start;
  return text.substr(start);
}

// The library's first line without its prefix and the file's name; "unknown error" when
// it gave none.
std::string LibraryReason(const std::string& libraryText, const std::string& path) {
  std::string line = libraryText.substr(0, libraryText.find('\n'));
  for (const std::string_view prefix : kPrefixes) {
    if (line.starts_with(prefix))
      line.erase(0, prefix.size());
  }
  // A sentence naming the file ("Error reading pixel data from image file "x".") says
  // nothing the tool's line does not; when every sentence does, the name alone goes.
  std::string kept;
  for (std::size_t start = 0; start < line.size();) {
    const auto stop = line.find(". ", start);
    const auto end = stop == std::string::npos ? line.size() : stop + 1;
    if (line.find(path, start) >= end)
      kept += line.substr(start, end - start);
    start = end;
  }
  if (Trimmed(kept).empty()) {
    kept = line;
    EraseAll(kept, "(\"" + path + "\")");
    EraseAll(kept, "\"" + path + "\"");
    EraseAll(kept, path);
  }
  kept = Trimmed(kept);
  return kept.empty() ? "unknown error" : kept;
}

}  // namespace

std::string ReadFailureReason(const std::string& libraryText, const std::string& path,
                              ReadStage stage) {
  const std::string reason = LibraryReason(libraryText, path);
  const std::string lower = Lower(reason);
  for (const std::string_view words : kEndedEarly) {
    if (lower.find(words) != std::string::npos)
      return "the file ends early (" + reason + ")";
  }
  return stage == ReadStage::kPixels ? "the picture data is damaged (" + reason + ")" : reason;
}

}  // namespace boxwander::cli
