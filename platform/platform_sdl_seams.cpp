// Neutral versions of the extra item buttons: every engine stays off.
#include "platform/platform_sdl.h"
#include "platform/platform_sdl_seams.h"

// --- Extra item buttons -----------------------------------------------------------------

static const ExtraButtonState NO_BUTTONS[4] = {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};

namespace quarnel_sword_test {
bool enabled_for(GBContext*) { return false; }
void input_step(GBContext*) {}
void reset(GBContext*) {}
const ExtraButtonState* button_states() { return NO_BUTTONS; }
bool usable_item(int) { return false; }
}  // namespace quarnel_sword_test

namespace quarnel_ages_test {
bool enabled_for(GBContext*) { return false; }
void input_step(GBContext*) {}
void reset(GBContext*) {}
const ExtraButtonState* button_states() { return NO_BUTTONS; }
bool usable_item(int) { return false; }
}  // namespace quarnel_ages_test
