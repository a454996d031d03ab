#pragma once

#include "host/host_interface.h"

namespace boxwander::validate {

// Selectors the effect does not handle, to be answered with 0 and nothing done: some the
// host sends (global setdown, the classic render), some it never would.
inline constexpr PF_Cmd kUnknownSelectors[] = {PF_Cmd_GLOBAL_SETDOWN,
                                               PF_Cmd_SEQUENCE_FLATTEN,
                                               PF_Cmd_DO_DIALOG,
                                               PF_Cmd_FRAME_SETUP,
                                               PF_Cmd_RENDER,
                                               PF_Cmd_FRAME_SETDOWN,
                                               PF_Cmd_EVENT,
                                               25,
                                               1000,
                                               -1};

}  // namespace boxwander::validate
