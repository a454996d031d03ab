#include "cli/common/json_error.h"

#include <string_view>

namespace boxwander::cli {
namespace {

// The library's message without its "[json.exception.kind.N] " code.
std::string_view Message(const nlohmann::json::exception& error) {
  std::string_view text = error.what();
  if (text.starts_with("[json.exception.")) {
    const std::size_t end = text.find("] ");
    if (end != std::string_view::npos)
      text.remove_prefix(end + 2);
  }
  return text;
}

// The library names kinds as it does in C++; the tool names them as JSON does.
std::string KindWord(std::string_view kind) {
  if (kind == "number")
    return "a number";
  if (kind == "string")
    return "a text";
  if (kind == "boolean")
    return "true or false";
  if (kind == "array")
    return "a list";
  if (kind == "object")
    return "an object";
  if (kind == "null")
    return "null";
  return std::string(kind);
}

std::string ParseErrorText(const nlohmann::json::parse_error& error) {
  std::string_view reason = Message(error);
  // "parse error at line 1, column 5: syntax error while parsing array - unexpected end of
  // input; expected ']'": the position is told as a byte, the reason after the dash; what
  // the parser had read last is the user's own text and says nothing new.
  if (const std::size_t dash = reason.find(" - "); dash != std::string_view::npos)
    reason.remove_prefix(dash + 3);
  std::string text(reason);
  if (const std::size_t read = text.find("; last read: "); read != std::string::npos) {
    const std::size_t next = text.find("; ", read + 2);
    text.erase(read, next == std::string::npos ? std::string::npos : next - read);
  }
  // The library counts bytes from 1, and the end of the text as the byte after the last.
  constexpr std::string_view kEnd = "unexpected end of input";
  if (text.starts_with(kEnd)) {
    return "not valid JSON: the text ends after byte " + std::to_string(error.byte - 1) +
           text.substr(kEnd.size());
  }
  return "not valid JSON at byte " + std::to_string(error.byte) + ": " + text;
}

}  // namespace

std::string JsonErrorText(const nlohmann::json::exception& error) {
  if (const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&error))
    return ParseErrorText(*parse);
  const std::string_view message = Message(error);
  // out_of_range.406: "number overflow parsing '1e999'".
  constexpr std::string_view kOverflow = "number overflow parsing '";
  if (message.starts_with(kOverflow) && message.ends_with("'")) {
    const std::string_view number =
        message.substr(kOverflow.size(), message.size() - kOverflow.size() - 1);
    return "the number " + std::string(number) + " is out of range";
  }
  // type_error.302: "type must be number, but is string".
  constexpr std::string_view kType = "type must be ";
  if (const std::size_t but = message.find(", but is ");
      message.starts_with(kType) && but != std::string_view::npos) {
    return "expected " + KindWord(message.substr(kType.size(), but - kType.size())) + ", found " +
           KindWord(message.substr(but + 9));
  }
  return std::string(message);
}

}  // namespace boxwander::cli
