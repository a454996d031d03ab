#pragma once

namespace boxwander::cli {

// Prints the tool's version and the module's, as the module tells the host in global setup;
// when the module cannot be loaded, the tool's version and one line saying why. Returns the
// exit status.
int RunVersion();

}  // namespace boxwander::cli
