// What the player's inputs are bound to: the Game Boy buttons' keyboard and
// controller bindings and the hotkeys, as the settings store keeps them and
// "bindings.cfg" records them. Plain data with no SDL and no ImGui: keys are
// SDL scancodes (USB keyboard usage numbers), controller buttons and axes
// SDL's game-controller numbers, all stable across SDL2 releases.
#pragma once

#include <cstddef>
#include <cstdint>

// One Game Boy button's keyboard binding: two SDL scancodes, -1 = none.
// Readers treat any value outside 0..511 as unbound.
struct MenuKeyBind {
    int32_t key[2];
};
static_assert(sizeof(MenuKeyBind) == 8);

// One Game Boy button's controller binding: two SDL game-controller buttons
// (0..20, -1 = none), a game-controller axis (0..5, -1 = none) and the side of
// that axis (+1 positive, -1 negative, 0 without an axis). Readers treat a
// button outside 0..20 or an axis outside 0..5 as unbound.
struct MenuPadBind {
    int32_t button[2];
    int32_t axis;
    int32_t axis_dir;
};
static_assert(sizeof(MenuPadBind) == 16);

// Game Boy buttons in binding order: Up, Down, Left, Right, A, B, Select, Start.
constexpr int MENU_GB_BUTTONS = 8;
extern const char* const gb_btn_names[MENU_GB_BUTTONS];

// --- Hotkeys ----------------------------------------------------------------

// The player's own commands on the keyboard, in the order the lists show them.
enum Hotkey : int {
    HOTKEY_MENU,
    HOTKEY_DEBUG,
    HOTKEY_SAVE_STATE,
    HOTKEY_LOAD_STATE,
    HOTKEY_SLOT_PREVIOUS,
    HOTKEY_SLOT_NEXT,
    HOTKEY_REWIND,        // held
    HOTKEY_FAST_FORWARD,  // held
    HOTKEY_SCREENSHOT,
    HOTKEY_FULLSCREEN,
    HOTKEY_PAUSE,
    HOTKEY_FRAME_ADVANCE,
    HOTKEY_RESET,
    HOTKEY_QUIT,
    HOTKEY_COUNT
};

// Modifier keys a hotkey needs held with its key (either side counts).
constexpr int32_t HOTKEY_MOD_CTRL = 1;
constexpr int32_t HOTKEY_MOD_SHIFT = 2;
constexpr int32_t HOTKEY_MOD_ALT = 4;
constexpr int32_t HOTKEY_MODS = HOTKEY_MOD_CTRL | HOTKEY_MOD_SHIFT | HOTKEY_MOD_ALT;

// One hotkey's key: an SDL scancode (-1 = none) and the modifiers held with it.
struct HotkeyBind {
    int32_t key;
    int32_t mods;
};
static_assert(sizeof(HotkeyBind) == 8);

// "Save State", "Pause", ... as the lists show them.
extern const char* const hotkey_names[HOTKEY_COUNT];
// "save_state", "pause", ... as "bindings.cfg" names them.
extern const char* const hotkey_keywords[HOTKEY_COUNT];
extern const HotkeyBind DEFAULT_HOTKEYS[HOTKEY_COUNT];
// Escape is not rebindable: it closes the windows and cancels a rebinding.
constexpr int32_t ESCAPE_SCANCODE = 41;

// The bound hotkeys, HOTKEY_COUNT entries.
extern HotkeyBind g_hotkeys[HOTKEY_COUNT];

// --- Moving a key ---------------------------------------------------------------

// A keyboard binding: game button `index`'s key `slot` (0 or 1), or hotkey
// `index` (slot unused).
struct KeyTarget {
    bool hotkey;
    int index;
    int slot;
};

// Puts `key` (with `mods` for a hotkey; a game button ignores them) on
// `target`. Every other keyboard binding the same press would also act on
// is cleared, so one press does one thing: a game key of the same scancode,
// a hotkey with the same scancode and modifiers, and a game key against a
// hotkey without modifiers. The name of the first binding taken away ("Save
// State", "A") goes into `moved_from` ("" when none was). False, changing
// nothing, for a target or key out of range.
bool bindings_assign_key(const KeyTarget& target, int32_t key, int32_t mods, char* moved_from, size_t size);
