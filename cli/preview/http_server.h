#pragma once

// The one way the preview includes the HTTP library. Debian's cpp-httplib is a compiled
// library: its CPPHTTPLIB_* limits (header line length, thread count) were fixed when it
// was built, and defining them here would only make our view of its inline parts differ
// from its own. The limits the preview needs are enforced by GuardedServer instead.
#include <httplib.h>
