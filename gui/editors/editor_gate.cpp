/*
 * Decides whether an editor may touch the game now, returning the first failing check's message or
 * null. After the context and file checks it walks PLAY_STATE_CHECKS in table order, then the
 * game's own warp and forced-action bytes, then the two scroll bytes.
 */
#include "gui/editors/editor_gate.h"

#include "core/vexl.h"

namespace {

// A work-RAM byte and the one value it must hold; any other value blocks with message.
struct ByteCheck {
    uint16_t addr;
    uint8_t want;
    const char* message;
};

// Checked in this order; the first that fails is the one reported.
constexpr ByteCheck PLAY_STATE_CHECKS[] = {
    {RAM_GAME_STATE, 2, "The game is loading a room or is outside normal gameplay."},
    {RAM_ROOM_STATE, 1, "A cutscene or room-initialization sequence is active."},
    {RAM_MENU_DISABLED, 0, "The game has disabled its menu during a transition."},
    {RAM_ITEM_LOCK, 0, "An item animation, collision lock, or scripted action is active."},
    {RAM_MENU_OPEN, 0, "An original in-game menu is open. Close it before editing."},
    {RAM_TEXT_BOX, 0, "Dialogue or a text box is active. Finish it before editing."},
};

} // namespace

const char* editor_block_reason(const OracleGameRam& ram, const GBContext* ctx) {
    // Null buffers end the checks before any byte is read.
    if (!ctx || !ctx->wram || !ctx->hram) return "No running game is available.";
    if (!oracle_file_loaded(ctx, ram.game)) return ram.no_file_message;
    const uint8_t* wram = ctx->wram;
    for (const ByteCheck& check : PLAY_STATE_CHECKS) {
        if (wram0_at(wram, check.addr) != check.want) return check.message;
    }
    if (wram0_at(wram, ram.warp) != 0) return "A warp is active. Wait until it finishes.";
    if (wram0_at(wram, ram.forced_action) != 0) return "Link is in a forced action. Wait until it finishes.";
    // Both scroll bytes must hold their idle values, 2 and 1; either one off blocks.
    if (wram0_at(wram, RAM_SCROLL_MODE) != 2 || wram0_at(wram, RAM_SCROLL_STATE) != 1)
        return "A screen transition or scrolling lock is active.";
    return nullptr;
}
