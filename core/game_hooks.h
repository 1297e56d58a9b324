// The one seam through which the core calls game-specific code: the extra
// item buttons (quarnel_independent_sword_read, _assignment, _enter), the
// resource caps (menu_gui_cap_resource_write, menu_gui_cap_satchel) and the
// editor pause (menu_gui_editor_paused). Those functions live with the game
// code; the front end installs them here, and the core links alone with
// every entry empty. An empty entry declines: the access goes on unhooked.
#pragma once

#include <cstdint>

struct GBContext;

struct GBGameHooks {
    bool (*independent_sword_read)(GBContext* ctx, uint16_t addr, uint8_t* byte);
    uint8_t (*independent_sword_assignment)(GBContext* ctx, uint16_t addr, uint8_t value);
    bool (*independent_sword_enter)(GBContext* ctx);
    uint8_t (*cap_resource_write)(GBContext* ctx, uint16_t addr, uint8_t value);
    uint8_t (*cap_satchel)(GBContext* ctx, uint16_t addr, uint8_t value);
    bool (*editor_paused)();
};

extern GBGameHooks g_game_hooks;

// Replaces the whole table; null restores the empty one.
void gb_set_game_hooks(const GBGameHooks* hooks);

inline bool gb_hook_sword_read(GBContext* ctx, uint16_t addr, uint8_t* byte) {
    return g_game_hooks.independent_sword_read && g_game_hooks.independent_sword_read(ctx, addr, byte);
}
inline uint8_t gb_hook_sword_assignment(GBContext* ctx, uint16_t addr, uint8_t value) {
    return g_game_hooks.independent_sword_assignment
               ? g_game_hooks.independent_sword_assignment(ctx, addr, value) : value;
}
inline bool gb_hook_sword_enter(GBContext* ctx) {
    return g_game_hooks.independent_sword_enter && g_game_hooks.independent_sword_enter(ctx);
}
inline uint8_t gb_hook_cap_resource_write(GBContext* ctx, uint16_t addr, uint8_t value) {
    return g_game_hooks.cap_resource_write ? g_game_hooks.cap_resource_write(ctx, addr, value) : value;
}
inline uint8_t gb_hook_cap_satchel(GBContext* ctx, uint16_t addr, uint8_t value) {
    return g_game_hooks.cap_satchel ? g_game_hooks.cap_satchel(ctx, addr, value) : value;
}
inline bool gb_hook_editor_paused() { return g_game_hooks.editor_paused && g_game_hooks.editor_paused(); }
