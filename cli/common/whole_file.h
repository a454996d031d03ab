#pragma once

#include <string>
#include <string_view>

namespace boxwander::cli {

// Every file the tool writes goes through here: whole or not at all. The bytes go to a
// temporary file beside `path`, created exclusively under an unpredictable name (never
// through a link someone planted) with the permissions a new file gets under the umask;
// every write, the flush to disk and the close are checked, and only then is the temporary
// renamed over `path`. A link at `path` itself is replaced, not written through. On any
// failure the temporary is removed, a file already at `path` stays as it was, and CliError
// says "PATH: reason" (the system's reason, such as "No space left on device"). Missing
// folders are created. A stop signal meanwhile removes the temporary.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace boxwander::cli
