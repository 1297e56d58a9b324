// The extra item button engine, one design for both games: a per-frame input
// step that turns four controller buttons into per-item presses, and the
// three hooks through which it steers the game's own item code (enter the
// per-button item routine once more, show that routine and its item objects
// the extra item and its virtual button, keep an object's virtual button
// byte from being overwritten). Each game has one ExtraEngine over its
// table; platform/extra_items/extra_items.h names them. No SDL, no ImGui.
#pragma once

#include <cstdint>

#include "platform/extra_items/extra_item_tables.h"

struct GBContext;

// One binding record per extra button, in the order X, Y, left shoulder,
// right shoulder.
struct ExtraButtonState {
    uint8_t held;     // the controller button is down this frame
    uint8_t active;   // the press counts for the engine
    uint8_t latched;  // the press began when it could not count: release first
    uint8_t item;     // the bound usable item, 0 for none
};

struct ExtraInputEntry {
    uint8_t item, button_bit;
    uint8_t down;     // some active binding targets this item this frame
    uint8_t pending;  // a press waits to start the item
    uint8_t fresh;    // the press began this frame
};

struct ExtraEngine {
    const ExtraGameTable* game;
    ExtraButtonState bindings[EXTRA_BUTTON_COUNT];
    ExtraInputEntry inputs[EXTRA_INPUT_COUNT];
    GBContext* owner;
    bool query;  // the engine's own call of the item routine has not returned
    uint8_t query_item, query_mask;
    uint16_t return_sp;
    bool eligible;  // the game's B-button call may be followed by the engine's
    uint16_t eligible_sp;
};

// The controller as the input step sees it this frame.
struct ExtraPadInput {
    bool connected;
    bool allowed;  // the window has focus and no GUI window takes input
    bool down[EXTRA_BUTTON_COUNT];
};

void extra_engine_reset(ExtraEngine& engine, GBContext* ctx);
// Extra items switched on, work RAM and high RAM present, and the engine's game.
bool extra_engine_enabled_for(const ExtraEngine& engine, const GBContext* ctx);
// One frame of input; the caller has checked extra_engine_enabled_for.
void extra_engine_step(ExtraEngine& engine, GBContext* ctx, const ExtraPadInput& pad);

bool extra_engine_held_for(const ExtraEngine& engine, const GBContext* ctx, int id);
bool extra_engine_can_start(const ExtraEngine& engine, const GBContext* ctx, int id);

// The hooks for this engine alone; each declines unless ctx is the owner and
// the engine is enabled for it.
bool extra_engine_enter(ExtraEngine& engine, GBContext* ctx);
bool extra_engine_read(ExtraEngine& engine, GBContext* ctx, uint16_t address, uint8_t* value);
uint8_t extra_engine_write(ExtraEngine& engine, GBContext* ctx, uint16_t address, uint8_t value);

// The engine's own call of the item routine is running for ctx. With the
// item objects it started (snapshot_item_objects_busy) this is what saving
// must wait for.
bool extra_engine_call_running(const ExtraEngine& engine, const GBContext* ctx);
