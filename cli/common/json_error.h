#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace boxwander::cli {

// What the JSON library says went wrong, in the tool's own words and without the library's
// codes: "not valid JSON at byte 2: invalid literal", "not valid JSON: the text ends after
// byte 4; expected ']'", "the number 1e999 is out of range", "expected a number, found a
// text". Bytes count from 1.
std::string JsonErrorText(const nlohmann::json::exception& error);

}  // namespace boxwander::cli
