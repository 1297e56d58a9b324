// The autosave ring: five files written in turn on a real-time clock that
// runs only during gameplay, the newest-first ranking the GUI lists, and
// loading by rank.
#include <climits>
#include <cstdio>
#include <utility>

#include "core/vexl.h"
#include "platform/snapshot/snapshot_internal.h"
#include "platform/snapshot/snapshot_slots.h"

namespace {

// Writes timed autosaves in rotation across the autosave slots during gameplay, and ranks them
// newest first for listing and loading. gb_autosaves_tick counts the milliseconds between its
// calls and adds them only while no menu is open, the interval is at least one minute and the work
// RAM game-state byte reads as playing. At the interval it saves to the first unreadable slot, or
// else to the one with the oldest saved_at. The clock variables are shared by the whole module: a
// reset or a changed interval restarts it, and loading an autosave zeroes the count.
constexpr char INITIAL_AUTOSAVE_STATUS[] = "Autosaves use separate files from manual slots.";

char autosave_status[SLOT_STATUS_SIZE] = "Autosaves use separate files from manual slots.";
bool autosave_clock_started = false;
uint32_t autosave_last_tick = 0;
uint64_t autosave_elapsed = 0;
int autosave_last_minutes = -1;

void set_autosave_status(const char* text) { std::snprintf(autosave_status, sizeof autosave_status, "%s", text); }

// The status line and the message over the picture.
void report_autosave(const char* text) {
    set_autosave_status(text);
    if (g_snapshot_hooks.notify) g_snapshot_hooks.notify(text);
}

bool in_gameplay(const GBContext* ctx) {
    // The wram buffer starts at bus address 0xC000, hence the subtraction; the usable check runs
    // first so wram is non-null.
    return snapshot_context_usable(ctx) && ctx->wram[GAME_STATE_ADDRESS - 0xC000] == GAME_STATE_PLAYING;
}

}  // namespace

void gb_autosaves_reset() {
    set_autosave_status(INITIAL_AUTOSAVE_STATUS);
    autosave_clock_started = false;
    autosave_last_tick = 0;
    autosave_elapsed = 0;
    autosave_last_minutes = -1;
}

const char* gb_autosaves_status() { return autosave_status; }

// Sorts descending by time with a selection sort that swaps times and slot numbers together; for
// times {5, 9, …} the second autosave slot comes out first.
void autosave_rank_order(const int64_t times[AUTOSAVE_COUNT], int slots_out[AUTOSAVE_COUNT]) {
    int64_t t[AUTOSAVE_COUNT];
    for (int i = 0; i < AUTOSAVE_COUNT; ++i) {
        t[i] = times[i];
        slots_out[i] = SLOT_FIRST_AUTOSAVE + i;
    }
    for (int i = 0; i < AUTOSAVE_COUNT - 1; ++i) {
        for (int j = i + 1; j < AUTOSAVE_COUNT; ++j) {
            if (t[j] > t[i]) {
                std::swap(t[i], t[j]);
                std::swap(slots_out[i], slots_out[j]);
            }
        }
    }
}

int gb_autosaves_slot(int rank) {
    if (rank < 1 || rank > AUTOSAVE_COUNT) return 0;
    int64_t times[AUTOSAVE_COUNT];
    for (int i = 0; i < AUTOSAVE_COUNT; ++i) {
        const SlotPreviewInfo* entry = gb_slots_preview_info(SLOT_FIRST_AUTOSAVE + i);
        // Slots without a valid preview get INT64_MIN so they rank after every saved one.
        times[i] = entry->state == 1 ? entry->saved_at : INT64_MIN;
    }
    int slots[AUTOSAVE_COUNT];
    autosave_rank_order(times, slots);
    return slots[rank - 1];
}

int gb_autosaves_info(int rank, char* buf, size_t size) {
    const int slot = gb_autosaves_slot(rank);
    return gb_slots_info(slot ? slot : -1, buf, size);
}

int autosave_target_slot(GBContext* ctx) {
    int oldest_slot = SLOT_FIRST_AUTOSAVE;
    int64_t oldest = INT64_MAX;
    SlotHeader header;
    std::vector<uint8_t> payload;
    for (int slot = SLOT_FIRST_AUTOSAVE; slot <= SLOT_LAST_AUTOSAVE; ++slot) {
        // A slot that cannot be read is taken at once, so empty slots are filled before any file
        // is overwritten.
        if (!slot_read(slot, ctx, header, payload)) return slot;
        if (header.saved_at < oldest) {
            oldest = header.saved_at;
            oldest_slot = slot;
        }
    }
    return oldest_slot;
}

void gb_autosaves_tick(GBContext* ctx, int minutes, bool menu_active) {
    const uint32_t now = snapshot_ticks_ms();
    // The first call and any interval change only restart the count and add no time.
    if (!autosave_clock_started || minutes != autosave_last_minutes) {
        autosave_clock_started = true;
        autosave_last_tick = now;
        autosave_last_minutes = minutes;
        autosave_elapsed = 0;
        return;
    }
    // Unsigned subtraction stays right across the wrap: last 0xFFFFFF00 and now 0x100 give 0x200.
    const uint32_t delta = now - autosave_last_tick;  // wraps with the tick
    autosave_last_tick = now;
    // The last tick was already moved, so time spent paused is never counted later.
    if (menu_active || minutes < 1 || !in_gameplay(ctx)) return;
    autosave_elapsed += delta;
    // For example, 5 minutes needs 300000 ms.
    if (autosave_elapsed < uint64_t(minutes) * 60000u) return;
    // Zeroed before the crash check, so a crashed game is reported once per interval rather than
    // every tick.
    autosave_elapsed = 0;
    if (ctx->crashed) {
        report_autosave("Autosave skipped: the game has crashed.");
        return;
    }
    const int target = autosave_target_slot(ctx);
    // Opened only to learn whether an earlier file exists, which picks the failure message.
    FILE* previous = slot_open(target);
    const bool had_previous = previous != nullptr;
    if (previous) std::fclose(previous);
    if (slot_save_as(ctx, target)) {
        report_autosave("Autosave completed.");
        return;
    }
    char text[SLOT_STATUS_SIZE];
    std::snprintf(text, sizeof text, had_previous ? "Autosave failed: %s. Previous save retained." : "Autosave failed: %s.",
                  snapshot_save_failure());
    report_autosave(text);
}

bool gb_autosaves_load(GBContext* ctx, int rank) {
    const int slot = gb_autosaves_slot(rank);
    if (!slot) return false;
    const bool ok = slot_load_as(ctx, slot);
    set_autosave_status(ok ? "Autosave loaded." : "Could not load autosave: empty, damaged, or incompatible.");
    autosave_elapsed = 0;
    autosave_last_tick = snapshot_ticks_ms();
    return ok;
}
