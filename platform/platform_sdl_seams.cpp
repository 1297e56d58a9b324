// Neutral versions of the front end's save states and extra item buttons:
// the player keeps no snapshots and every extra-item engine stays off.
#include "platform/platform_sdl.h"
#include "platform/platform_sdl_seams.h"


// --- Save states -------------------------------------------------------------------

static int g_slot_selected = 1;

int gb_slots_selected() { return g_slot_selected; }

void gb_slots_select(int n) {
    if (n >= 1 && n <= 10) g_slot_selected = n;
}

bool slot_save_state_impl(GBContext*) { return false; }
bool slot_load_state_impl(GBContext*) { return false; }
void gb_autosaves_tick(GBContext*, int, bool) {}
void gb_slots_shutdown() {}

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
