// Moving a key to a new binding: whatever else the same press would act on
// gives the key up, and the binding it came from is named.
#include <gtest/gtest.h>

#include <string>

#include "gui/settings/bindings.h"
#include "gui/settings/menu_gui_settings.h"

namespace {

// The cases rely on what the reset puts in place: Pause on SC_PAUSE, Quit on Ctrl+SC_Q, Save State
// on SC_F5 with no modifier, and the Up game key on SC_UP in game key 0's first slot.
constexpr int32_t SC_Q = 20, SC_F5 = 62, SC_PAUSE = 72, SC_UP = 82;

struct MoveCase {
    const char* what;
    KeyTarget target;
    int32_t key, mods;
    const char* moved_from;  // "" when nothing moved
    // Where the key was before, read afterwards: -1 when it moved away.
    int32_t (*was_there)();
};

// Each accessor reads the table when called, so one case can read its source binding both before
// and after the move.
int32_t pause_key() { return g_hotkeys[HOTKEY_PAUSE].key; }
int32_t save_state_key() { return g_hotkeys[HOTKEY_SAVE_STATE].key; }
int32_t quit_key() { return g_hotkeys[HOTKEY_QUIT].key; }
int32_t up_key() { return g_key_binds[0].key[0]; }

TEST(Bindings, AKeyMovesFromWhatTheSamePressWouldAlsoDo) {
    const MoveCase cases[] = {
        {"hotkey from hotkey", {true, HOTKEY_SAVE_STATE, 0}, SC_PAUSE, 0, "Pause", pause_key},
        {"game key from hotkey", {false, 4, 1}, SC_F5, 0, "Save State", save_state_key},
        {"Ctrl+Q is not Q", {false, 4, 0}, SC_Q, 0, "", quit_key},
        {"the same modifiers", {true, HOTKEY_PAUSE, 0}, SC_Q, HOTKEY_MOD_CTRL, "Quit", quit_key},
        {"hotkey from game key", {true, HOTKEY_PAUSE, 0}, SC_UP, 0, "Up", up_key},
        {"Shift+Up is not Up", {true, HOTKEY_PAUSE, 0}, SC_UP, HOTKEY_MOD_SHIFT, "", up_key},
        {"game key from game key", {false, 5, 0}, SC_UP, HOTKEY_MOD_CTRL, "Up", up_key},
        {"its own key again", {false, 0, 0}, SC_UP, 0, "", up_key},
    };
    for (const MoveCase& c : cases) {
        // Each case starts from the defaults, so one move never feeds the next.
        menu_gui_settings_reset_all();
        const int32_t before = c.was_there();
        // The buffer is pre-filled with "x", so a case expecting "" proves the call wrote an empty
        // name rather than leaving the buffer alone.
        char moved_from[64] = "x";
        ASSERT_TRUE(bindings_assign_key(c.target, c.key, c.mods, moved_from, sizeof moved_from)) << c.what;
        EXPECT_STREQ(moved_from, c.moved_from) << c.what;
        const bool moved = c.moved_from[0] != '\0';
        EXPECT_EQ(c.was_there(), moved ? -1 : before) << c.what;
        // Hotkeys keep key and modifiers; a game key keeps only a key per slot.
        if (c.target.hotkey) {
            EXPECT_EQ(g_hotkeys[c.target.index].key, c.key) << c.what;
            EXPECT_EQ(g_hotkeys[c.target.index].mods, c.mods) << c.what;
        } else {
            EXPECT_EQ(g_key_binds[c.target.index].key[c.target.slot], c.key) << c.what;
        }
    }
    // The test restores the defaults so later tests in the same binary do not see the last case's
    // bindings.
    menu_gui_settings_reset_all();
}

TEST(Bindings, OutOfRangeTargetsAndKeysChangeNothing) {
    menu_gui_settings_reset_all();
    char moved_from[64];
    // HOTKEY_COUNT and MENU_GB_BUTTONS are one past the last valid index, slot 2 is past the slots
    // used above, and key 512 is out of range.
    EXPECT_FALSE(bindings_assign_key({true, HOTKEY_COUNT, 0}, SC_Q, 0, moved_from, sizeof moved_from));
    EXPECT_FALSE(bindings_assign_key({false, MENU_GB_BUTTONS, 0}, SC_Q, 0, moved_from, sizeof moved_from));
    EXPECT_FALSE(bindings_assign_key({false, 0, 2}, SC_Q, 0, moved_from, sizeof moved_from));
    EXPECT_FALSE(bindings_assign_key({true, HOTKEY_PAUSE, 0}, 512, 0, moved_from, sizeof moved_from));
    // Pause still holds its default, so the refused calls did not write into the table.
    EXPECT_EQ(pause_key(), SC_PAUSE);
}

}  // namespace
