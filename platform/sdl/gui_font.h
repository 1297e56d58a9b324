// The TrueType font the GUI draws its larger text sizes with (DejaVu Sans
// from Debian's fonts-dejavu-core, built into the player), so that text is
// rasterised at the size it is shown rather than scaled up.
#pragma once

#include <cstddef>

// The font file's bytes, or null when the player was built without it (the
// bundled pixel font is then scaled by whole factors instead).
const unsigned char* gui_font_data(size_t* size);
