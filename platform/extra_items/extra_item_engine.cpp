// The extra item button engine. The game calls its per-button item routine
// for A and for B every frame; after the B call returns the engine may enter
// the routine again with register D holding a virtual button bit, and the
// read hook shows that call the extra item as the B item and the virtual bit
// as newly pressed. The item object the routine starts stores the virtual
// bit as its button, and the object read hook reports that bit held for as
// long as the controller button is.
#include "platform/extra_items/extra_item_engine.h"

#include "core/vexl.h"
#include "platform/extra_items/extra_item_settings.h"

namespace {

constexpr ExtraButtonState RELEASED_BINDING = {0, 0, 1, 0};
constexpr uint32_t CALL_CYCLES = 24;

bool at(const uint16_t (&points)[2], uint16_t pc) { return pc == points[0] || pc == points[1]; }

uint8_t* bank1(GBContext* ctx, uint16_t address) { return ctx->wram + 0x1000 + (address - 0xD000); }

// The slot at 0xD200/0xD300/0xD400/0xD500 is in use and holds an item this
// game can drive.
bool slot_holds_usable(const ExtraGameTable& game, const GBContext* ctx, uint16_t base) {
    return extra_ram(ctx, base) != 0 && extra_usable(game, extra_ram(ctx, uint16_t(base + 1)));
}

const ExtraInputEntry* entry_for(const ExtraEngine& engine, int id) {
    const int i = extra_input_index(*engine.game, id);
    return i < 0 ? nullptr : &engine.inputs[i];
}

bool waiting(const ExtraEngine& engine, const GBContext* ctx, const ExtraInputEntry& entry) {
    return entry.pending && entry.down && extra_engine_can_start(engine, ctx, entry.item);
}

bool acts_for(const ExtraEngine& engine, const GBContext* ctx) {
    return engine.owner == ctx && extra_engine_enabled_for(engine, ctx);
}

int bound_item(const ExtraGameTable& game, int index) {
    int id = 0;
    switch (index) {
    case 0: id = menu_gui_get_extra_x_item(); break;
    case 1: id = menu_gui_get_extra_y_item(); break;
    case 2: id = menu_gui_get_extra_l_item(); break;
    default: id = menu_gui_get_extra_r_item(); break;
    }
    return extra_usable(game, id) ? id : 0;
}

// Read rule 1: Bombs or the Power Bracelet lifted in the first item slot are
// thrown by a new press of A; a fresh extra press throws them too.
bool throw_read(ExtraEngine& engine, GBContext* ctx, uint8_t* value) {
    const ExtraGameTable& game = *engine.game;
    if (ctx->wram_bank != 1 || ctx->d != 0xD2) return false;
    const int item = extra_ram(ctx, 0xD201);
    if (item != ITEM_BOMBS && item != ITEM_POWER_BRACELET) return false;
    const int i = extra_input_index(game, item);
    if (i < 0) return false;
    ExtraInputEntry& entry = engine.inputs[i];
    if (!entry.fresh || !entry.down || !extra_owned(ctx, game, item) || menu_gui_is_active()) return false;
    if (extra_ram(ctx, 0xD200) == 0 || extra_ram(ctx, 0xD204) != 3) return false;
    entry.pending = 0;
    entry.fresh = 0;
    *value = uint8_t(extra_ram(ctx, game.newly) | 0x01);
    return true;
}

// Read rule 3: an extra press for the item already on A or B goes through
// that button's own call.
bool equipped_read(ExtraEngine& engine, GBContext* ctx, uint16_t address, uint8_t* value) {
    const ExtraGameTable& game = *engine.game;
    const int i = extra_input_index(game, ctx->e);
    if (i < 0) return false;
    ExtraInputEntry& entry = engine.inputs[i];
    if (!waiting(engine, ctx, entry)) return false;
    if (address != game.newly && !acts_while_held(entry.item)) return false;
    const bool on_a = ctx->d == 1 && extra_ram(ctx, game.a_item) == entry.item;
    const bool on_b = ctx->d == 2 && extra_ram(ctx, game.b_item) == entry.item;
    if (!on_a && !on_b) return false;
    entry.pending = 0;
    *value = uint8_t(ctx->d | extra_ram(ctx, address));
    return true;
}

// Read rule 4: the game is reading the B item inside its own B-button call;
// when that call returns to the entry point the engine may start a waiting item.
void note_b_call(ExtraEngine& engine, GBContext* ctx) {
    if (ctx->d != 2) return;
    bool any = false;
    for (const ExtraInputEntry& entry : engine.inputs) any = any || waiting(engine, ctx, entry);
    if (!any) return;
    const uint16_t ret = uint16_t(gb_read8(ctx, ctx->sp) | gb_read8(ctx, uint16_t(ctx->sp + 1)) << 8);
    if (ret != engine.game->entry_point) return;
    engine.eligible = true;
    engine.eligible_sp = uint16_t(ctx->sp + 2);
}

// Read rule 5: an item object checks whether its button is still held.
bool object_button_read(ExtraEngine& engine, GBContext* ctx, uint8_t* value) {
    const ExtraGameTable& game = *engine.game;
    const uint8_t slot = ctx->d;
    if (slot < 0xD2 || slot > 0xD5 || ctx->wram_bank != 1) return false;
    const uint16_t base = uint16_t(slot << 8);
    if (gb_hl(ctx) != base + 3 || !slot_holds_usable(game, ctx, base)) return false;
    const int item = extra_ram(ctx, uint16_t(base + 1));
    const uint8_t button = extra_ram(ctx, uint16_t(base + 3));
    if (is_virtual_button(button)) {
        *value = extra_engine_held_for(engine, ctx, item) ? button : 0;
        return true;
    }
    if (button != 0x01 && button != 0x02) return false;
    const uint16_t equipped = button == 0x01 ? game.a_item : game.b_item;
    if (!extra_engine_held_for(engine, ctx, item) || extra_ram(ctx, equipped) != item) return false;
    *value = uint8_t(button | extra_ram(ctx, game.held));
    return true;
}

}  // namespace

void extra_engine_reset(ExtraEngine& engine, GBContext* ctx) {
    engine.owner = ctx;
    for (ExtraButtonState& b : engine.bindings) b = RELEASED_BINDING;
    for (int i = 0; i < EXTRA_INPUT_COUNT; ++i)
        engine.inputs[i] = {engine.game->inputs[i].item, engine.game->inputs[i].button_bit, 0, 0, 0};
    engine.query = false;
    engine.eligible = false;
    engine.query_item = 0;
    engine.query_mask = 0;
}

bool extra_engine_enabled_for(const ExtraEngine& engine, const GBContext* ctx) {
    return menu_gui_extra_items_enabled() && ctx && ctx->wram && ctx->hram && oracle_rom_is(ctx, engine.game->game);
}

void extra_engine_step(ExtraEngine& engine, GBContext* ctx, const ExtraPadInput& pad) {
    if (ctx != engine.owner) extra_engine_reset(engine, ctx);
    const ExtraGameTable& game = *engine.game;
    for (int b = 0; b < EXTRA_BUTTON_COUNT; ++b) {
        ExtraButtonState& binding = engine.bindings[b];
        const uint8_t item = uint8_t(bound_item(game, b));
        if (!pad.connected) {
            binding = {0, 0, 0, item};
            continue;
        }
        const uint8_t down = pad.down[b] ? 1 : 0;
        binding.held = down;
        // A button already down when its binding changes must be released first.
        if (binding.item != item) {
            binding.item = item;
            binding.latched = down;
        }
        if (!down) binding.latched = 0;
        if (pad.allowed && extra_owned(ctx, game, binding.item)) {
            binding.active = down && !binding.latched;
        } else {
            binding.active = 0;
            binding.latched = down;
        }
    }
    for (ExtraInputEntry& entry : engine.inputs) {
        const uint8_t was_down = entry.down;
        entry.down = 0;
        for (const ExtraButtonState& binding : engine.bindings)
            if (binding.active && binding.item == entry.item) entry.down = 1;
        if (entry.down && !was_down) {
            entry.fresh = 1;
            entry.pending = 1;
        } else if (entry.down) {
            entry.fresh = 0;
            if (acts_while_held(entry.item)) entry.pending = 1;
        } else {
            entry.pending = 0;
            entry.fresh = 0;
        }
    }
}

bool extra_engine_held_for(const ExtraEngine& engine, const GBContext* ctx, int id) {
    const ExtraInputEntry* entry = entry_for(engine, id);
    return entry && entry->down && extra_owned(ctx, *engine.game, id);
}

bool extra_engine_can_start(const ExtraEngine& engine, const GBContext* ctx, int id) {
    const uint8_t first_item = extra_ram(ctx, 0xD201);
    if (id == ITEM_BOMBS && first_item == ITEM_BOMBS && extra_ram(ctx, 0xD204) > 1) return false;
    if (id == ITEM_POWER_BRACELET && first_item == ITEM_POWER_BRACELET) return false;
    return extra_owned(ctx, *engine.game, id) && !menu_gui_is_active() && extra_gameplay_ready(ctx, *engine.game);
}

bool extra_engine_enter(ExtraEngine& engine, GBContext* ctx) {
    if (!acts_for(engine, ctx)) return false;
    if (engine.query) {
        if (ctx->sp != engine.return_sp) return false;  // other code passing the entry point
        engine.query = false;
    }
    if (!engine.eligible) return false;
    if (ctx->sp != engine.eligible_sp) {
        engine.eligible = false;
        return false;
    }
    ExtraInputEntry* start = nullptr;
    for (ExtraInputEntry& entry : engine.inputs) {
        if (waiting(engine, ctx, entry)) {
            start = &entry;
            break;
        }
    }
    if (!start) {
        engine.eligible = false;
        return false;
    }
    engine.return_sp = ctx->sp;
    engine.query = true;
    start->pending = 0;
    engine.query_item = start->item;
    engine.query_mask = start->button_bit;
    ctx->d = engine.query_mask;
    ctx->e = engine.game->routine_e;
    gb_push16(ctx, engine.game->entry_point);
    ctx->pc = engine.game->item_routine;
    gb_tick(ctx, CALL_CYCLES);
    return true;
}

bool extra_engine_read(ExtraEngine& engine, GBContext* ctx, uint16_t address, uint8_t* value) {
    if (!acts_for(engine, ctx)) return false;
    const ExtraGameTable& game = *engine.game;
    const uint16_t pc = ctx->pc;
    if (at(game.throw_read, pc)) return address == game.newly && throw_read(engine, ctx, value);
    if (at(game.object_read, pc)) return address == game.held && object_button_read(engine, ctx, value);
    const bool b_item_point = at(game.b_item_read, pc) && address == game.b_item;
    const bool button_point = at(game.button_read, pc) && (address == game.newly || address == game.held);
    if (engine.query) {
        if (b_item_point) {
            *value = engine.query_item;
            return true;
        }
        if (button_point && (address == game.newly || acts_while_held(engine.query_item))) {
            *value = engine.query_mask;
            return true;
        }
        return false;
    }
    if (button_point) return equipped_read(engine, ctx, address, value);
    if (b_item_point) note_b_call(engine, ctx);
    return false;
}

uint8_t extra_engine_write(ExtraEngine& engine, GBContext* ctx, uint16_t address, uint8_t value) {
    if (!acts_for(engine, ctx) || ctx->wram_bank != 1 || !at(engine.game->button_write, ctx->pc)) return value;
    const uint16_t base = uint16_t(address & 0xFF00);
    if ((address & 0xFF) != 3 || base < 0xD200 || base > 0xD500) return value;
    if (!slot_holds_usable(*engine.game, ctx, base)) return value;
    const uint8_t current = *bank1(ctx, address);
    return is_virtual_button(current) ? current : value;
}

bool extra_engine_call_running(const ExtraEngine& engine, const GBContext* ctx) {
    return engine.owner == ctx && engine.query;
}
