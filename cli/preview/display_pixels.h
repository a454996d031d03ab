#pragma once

#include <string>

#include "cli/io/image.h"
#include "cli/preview/preview_state.h"

namespace boxwander::cli::preview {

// The picture as rows of 8-bit red, green, blue, alpha (straight), as a canvas takes
// them: an 8-bit render's own values; a 16-bit render as an 8-bit file of it reads back.
// Float renders hold linear light: with the sRGB view their colour is encoded for the
// screen (see SrgbDisplayCode), alpha as it is; with the raw view they are written as an
// 8-bit file of them reads back. A fraction of the time a PNG takes, which is what keeps
// the page live at 4K. Written over `out`, whose storage is reused: a fresh frame of
// megabytes costs more in page faults than the conversion itself.
void DisplayPixels(const Image& image, std::string& out, DisplayView view = DisplayView::kSrgb);

// The 8-bit code of a linear value through the sRGB transfer function: the code whose
// sRGB-encoded value lies nearest, 0 below 0 (and for NaN), 255 from 1 on.
std::uint8_t SrgbDisplayCode(float linear) noexcept;

}  // namespace boxwander::cli::preview
