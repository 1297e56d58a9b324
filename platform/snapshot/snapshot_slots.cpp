// Slot numbering and files, the selected slot and its status text, saving and
// loading a slot, the extra-item guard, the preview entries and the restore
// point. The autosave ring and its clock are in snapshot_autosave.cpp.
#include "platform/snapshot/snapshot_slots.h"
#include "core/utf8_file.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "core/vexl.h"
#include "platform/snapshot/snapshot_internal.h"

// The hook table every function here reads. Starts all-null, so each hook falls back to its
// default until gb_slots_set_hooks installs a table.
SnapshotHooks g_snapshot_hooks = {};

namespace {

constexpr char INITIAL_SLOT_STATUS[] = "Choose a slot to save or load.";
constexpr char GUARD_TEXT[] = "Release extra-item buttons and wait for the item action before saving.";
constexpr size_t NAME_SIZE = 64;
constexpr size_t PATH_SIZE = 512;

// The slot the save and load functions act on. with_slot switches it for a single call and then
// puts the previous value back.
int slot_selected = 1;
char slot_status[SLOT_STATUS_SIZE] = "Choose a slot to save or load.";
// Bumped on each save, rebind and shutdown. A preview entry whose stamp differs is rebuilt on its
// next read.
int slot_revision = 1;
SlotPreviewInfo slot_previews[SLOT_PREVIEW_COUNT] = {};
GBContext* g_bound_ctx = nullptr;
// Set from errno right after each save attempt. A failure that set no errno leaves it 0, so
// snapshot_save_failure falls back to its generic text.
int g_save_error = 0;  // errno of the last failed save, 0 when unknown

// Output longer than SLOT_STATUS_SIZE - 1 is cut off by vsnprintf, so slot_status always holds a
// terminated string.
void set_status(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(slot_status, sizeof slot_status, format, args);
    va_end(args);
}

void notify(const char* text) {
    if (g_snapshot_hooks.notify) g_snapshot_hooks.notify(text);
}

// Manual slots tell the player here; the autosave clock tells its own outcome.
void report_save(int slot, bool ok, bool had_previous) {
    if (slot > SLOT_EDITOR) {
        std::fprintf(stderr, "[AUTO] Autosave %s\n", ok ? "saved" : "failed");
    } else if (slot >= SLOT_FIRST_MANUAL) {
        if (ok)
            set_status("Saved slot %d.", slot);
        else if (had_previous)
            set_status("Could not save slot %d: %s. Previous save retained.", slot, snapshot_save_failure());
        else
            set_status("Could not save slot %d: %s.", slot, snapshot_save_failure());
        std::fprintf(stderr, "[STATE] %s\n", slot_status);
        if (slot <= SLOT_LAST_MANUAL) notify(slot_status);
    } else {
        std::fprintf(stderr, "[STATE] Automatic snapshot %s\n", ok ? "saved" : "failed");
    }
}

// The status line keeps its one sentence; the message over the picture says
// which of the three it was.
void report_load_failure(int slot, SnapshotError why) {
    set_status("Slot %d is empty, damaged, or incompatible.", slot);
    // Any error not named below is reported as damage. open_failed means neither the file nor its
    // ".bak" opened, so it reads as "empty".
    const char* reason = "the file is damaged";
    if (why == SnapshotError::open_failed)
        reason = "it is empty";
    else if (why == SnapshotError::other_rom)
        reason = "it was saved with another ROM";
    else if (why == SnapshotError::version || why == SnapshotError::record_sizes ||
             why == SnapshotError::audio_size || why == SnapshotError::ram_size)
        reason = "it was saved by another version of the player";
    else if (why == SnapshotError::not_usable)
        reason = "no game is running";
    char text[SLOT_STATUS_SIZE];
    // Slots 12..16 say "autosave" without their number, because the player picks autosaves by
    // rank, not by slot.
    if (slot >= SLOT_FIRST_AUTOSAVE)
        std::snprintf(text, sizeof text, "Could not load autosave: %s.", reason);
    else
        std::snprintf(text, sizeof text, "Could not load slot %d: %s.", slot, reason);
    // The editor restore point fails silently for the player. Its status text and return value
    // still carry the outcome.
    if (slot != SLOT_EDITOR) notify(text);
}

// The label of a valid slot: its save time in local time.
void format_saved_at(int64_t saved_at, char* out, size_t size) {
    const std::time_t t = std::time_t(saved_at);
    std::tm local;
    // If localtime_r fails, or the text does not fit in `size` (strftime returns 0), the label
    // falls back to "Saved".
    if (!localtime_r(&t, &local) || std::strftime(out, size, "%Y-%m-%d %H:%M:%S", &local) == 0)
        std::snprintf(out, size, "%s", "Saved");
}

void rebuild_preview(int slot, SlotPreviewInfo& entry) {
    SlotHeader header;
    std::vector<uint8_t> payload;
    // Valid only when the file reads back with every check against the bound context. Without a
    // usable context, any slot that has a file becomes "damaged".
    if (snapshot_context_usable(g_bound_ctx) && slot_read(slot, g_bound_ctx, header, payload)) {
        entry.state = 1;
        entry.saved_at = header.saved_at;
        format_saved_at(header.saved_at, entry.label, sizeof entry.label);
        if (g_snapshot_hooks.preview_changed) g_snapshot_hooks.preview_changed(slot, snapshot_preview_pixels(payload));
    } else {
        // The file, or its ".bak", still opens, so it exists but failed a check. That separates -1
        // from an empty slot.
        if (FILE* f = slot_open(slot)) {
            std::fclose(f);
            entry.state = -1;
            std::snprintf(entry.label, sizeof entry.label, "%s", "Damaged or incompatible");
        } else {
            entry.state = 0;
            std::snprintf(entry.label, sizeof entry.label, "%s", "Empty slot");
        }
        // INT64_MIN marks the entry as not valid, so autosave ranking sorts it after every real
        // save time.
        entry.saved_at = INT64_MIN;
        if (g_snapshot_hooks.preview_changed) g_snapshot_hooks.preview_changed(slot, nullptr);
    }
    // Stamped in every branch, so the entry stays cached until the next revision bump.
    entry.revision = slot_revision;
}

// Byte +3 of an item object holds one of these virtual button bits when an
// extra button started the item.
bool started_by_extra_button(uint8_t bits) {
    // Exactly one bit from 0x04 to 0x80 counts. 0, 0x01, 0x02 and any value with two or more bits
    // set return false.
    switch (bits) {
    case 0x04: case 0x08: case 0x10: case 0x20: case 0x40: case 0x80: return true;
    default: return false;
    }
}

// Runs `operation` on `slot` with the selection switched to it for the call.
bool with_slot(GBContext* ctx, int slot, bool (*operation)(GBContext*)) {
    const int previous = slot_selected;
    slot_selected = slot;
    const bool ok = operation(ctx);
    slot_selected = previous;
    return ok;
}

}  // namespace

const char* snapshot_save_failure() {
    return g_save_error ? std::strerror(g_save_error) : "the file could not be written";
}

uint32_t snapshot_ticks_ms() {
    if (g_snapshot_hooks.ticks_ms) return g_snapshot_hooks.ticks_ms();
    using namespace std::chrono;
    // The 64-bit millisecond count is truncated to 32 bits, so this wraps about every 49.7 days.
    // That matches the wrapping hook.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t snapshot_wall_clock() {
    if (g_snapshot_hooks.wall_clock) return g_snapshot_hooks.wall_clock();
    return int64_t(std::time(nullptr));
}

void gb_slots_set_hooks(const SnapshotHooks* hooks) { g_snapshot_hooks = hooks ? *hooks : SnapshotHooks{}; }

void gb_slots_bind_context(GBContext* ctx) {
    // Validity depends on the machine a file is checked against.
    if (ctx != g_bound_ctx) ++slot_revision;
    g_bound_ctx = ctx;
}

void gb_slots_reset() {
    slot_selected = 1;
    std::snprintf(slot_status, sizeof slot_status, "%s", INITIAL_SLOT_STATUS);
    // The zeroed entries carry revision 0, which differs from 1, so each is rebuilt on its next
    // read.
    slot_revision = 1;
    for (SlotPreviewInfo& entry : slot_previews) entry = SlotPreviewInfo{};
    gb_autosaves_reset();
}

// --- Names and files -----------------------------------------------------------

bool slot_file_name(int slot, char* out, size_t size) {
    int n;
    if (slot == SLOT_AUTOMATIC)
        n = std::snprintf(out, size, "savestate-auto.bin");
    else if (slot >= SLOT_FIRST_MANUAL && slot <= SLOT_LAST_MANUAL)
        n = std::snprintf(out, size, "savestate-slot%02d.bin", slot);
    else if (slot == SLOT_EDITOR)
        n = std::snprintf(out, size, "savestate-before-editor.bin");
    else if (slot >= SLOT_FIRST_AUTOSAVE && slot <= SLOT_LAST_AUTOSAVE)
        n = std::snprintf(out, size, "autosave-%02d.bin", slot - SLOT_EDITOR);
    else
        return false;
    // snprintf returns the full length it wanted. A value of `size` or more means the name was
    // truncated, so the call fails.
    return n > 0 && size_t(n) < size;
}

bool slot_path(int slot, char* out, size_t size) {
    char name[NAME_SIZE];
    if (!slot_file_name(slot, name, sizeof name)) return false;
    if (g_snapshot_hooks.side_file_path) return g_snapshot_hooks.side_file_path(out, size, name);
    const int n = std::snprintf(out, size, "%s", name);
    return n > 0 && size_t(n) < size;
}

FILE* slot_open(int slot) {
    char path[PATH_SIZE];
    if (!slot_path(slot, path, sizeof path)) return nullptr;
    if (FILE* f = utf8_fopen(path, "rb")) return f;
    // The buffer has room for a path of up to 511 characters plus ".bak" and the terminator: 512 +
    // 4.
    char backup[PATH_SIZE + 4];
    std::snprintf(backup, sizeof backup, "%s.bak", path);
    return utf8_fopen(backup, "rb");
}

bool slot_read(int slot, GBContext* ctx, SlotHeader& header, std::vector<uint8_t>& payload, SnapshotError* why) {
    FILE* f = slot_open(slot);
    // A null `f` is passed on as well. snapshot_read_stream then reports open_failed, which
    // report_load_failure shows as an empty slot.
    const bool ok = snapshot_read_stream(f, ctx, header, payload, why);
    if (f) std::fclose(f);
    return ok;
}

// --- Saving and loading ------------------------------------------------------------

bool snapshot_item_objects_busy(const GBContext* ctx, bool (*usable)(int item)) {
    if (!ctx || !ctx->wram || !usable) return false;
    // Item objects live at 0xD200-0xD5FF in work RAM bank 1.
    for (uint32_t base : {0xD200u, 0xD300u, 0xD400u, 0xD500u}) {
        // Bank 1 starts 0x1000 into the wram buffer, so for example 0xD200 becomes offset 0x1000 +
        // 0x200 = 0x1200.
        const uint8_t* object = ctx->wram + 0x1000 + (base - 0xD000);
        if (object[0] != 0 && usable(object[1]) && started_by_extra_button(object[3])) return true;
    }
    return false;
}

bool slot_save_state_impl(GBContext* ctx) {
    const int slot = slot_selected;
    char path[PATH_SIZE];
    // Slot range 0..16, covering the automatic snapshot, the manual slots, the editor point and
    // the ring.
    if (!snapshot_context_usable(ctx) || slot < SLOT_AUTOMATIC || slot > SLOT_LAST_AUTOSAVE) return false;
    // A crashed machine can only show the crash again: saving it would
    // replace a good state with a dead one.
    if (ctx->crashed) {
        const char* key = g_snapshot_hooks.load_state_key ? g_snapshot_hooks.load_state_key() : nullptr;
        set_status("Not saved: the game has crashed. Load a state (%s) or use File > Reset.",
                   key ? key : "File > Load State");
        std::fprintf(stderr, "[STATE] %s\n", slot_status);
        if (slot <= SLOT_LAST_MANUAL && slot != SLOT_EDITOR) notify(slot_status);
        return false;
    }
    if (g_snapshot_hooks.save_blocked && g_snapshot_hooks.save_blocked(ctx)) {
        set_status("%s", GUARD_TEXT);
        std::fprintf(stderr, "[EXTRA-SWORD] %s\n", GUARD_TEXT);
        if (slot <= SLOT_LAST_MANUAL && slot != SLOT_EDITOR) notify(GUARD_TEXT);
        return false;
    }
    std::vector<uint8_t> file;
    gb_sync_devices(ctx);  // the picture unit and sound chip records as of now
    // Checked before writing, because the write replaces the file. It decides whether a failure
    // message can say the previous save was kept.
    FILE* previous = slot_open(slot);
    const bool had_previous = previous != nullptr;
    if (previous) std::fclose(previous);
    // Cleared so that a failure from building or from slot_path, which may set no errno, does not
    // report an older errno.
    errno = 0;
    const bool ok = snapshot_build(ctx, snapshot_wall_clock(), file) && slot_path(slot, path, sizeof path) &&
                    snapshot_write_file(path, file.data(), file.size());
    g_save_error = ok ? 0 : errno;
    report_save(slot, ok, had_previous);
    // Bumped on failure too. A failed write may still have moved the old file to ".bak", so every
    // preview is re-read.
    ++slot_revision;
    return ok;
}

bool slot_load_state_impl(GBContext* ctx) {
    const int slot = slot_selected;
    SlotHeader header;
    std::vector<uint8_t> payload;
    // Preset for the early exits, where the context or slot check fails before slot_read can set
    // it.
    SnapshotError why = SnapshotError::not_usable;
    if (!snapshot_context_usable(ctx) || slot < 0 || slot > SLOT_LAST_AUTOSAVE ||
        !slot_read(slot, ctx, header, payload, &why)) {
        report_load_failure(slot, why);
        return false;
    }
    // Runs only after every check passed, so a rejected file leaves the extra-item engines
    // untouched.
    if (g_snapshot_hooks.reset_extra_items) g_snapshot_hooks.reset_extra_items(ctx);
    // Read before snapshot_apply, which may switch the console. The comparison below detects that
    // switch.
    const uint8_t console = ctx->console;
    snapshot_apply(ctx, header, payload.data());
    if (g_snapshot_hooks.flush_audio_ring) g_snapshot_hooks.flush_audio_ring();
    // A state made on the other console brings that console with it, until
    // the next reset starts the configured one again.
    const char* console_text = "";
    if (ctx->console != console)
        console_text = ctx->console == GB_CONSOLE_ADVANCE
                           ? " It was saved on a Game Boy Advance: the game runs on one until the next reset."
                           : " It was saved on a Game Boy Color: the game runs on one until the next reset.";
    if (slot < SLOT_FIRST_AUTOSAVE)
        set_status("Loaded slot %d.%s", slot, console_text);
    else
        set_status("Loaded autosave.%s", console_text);
    std::fprintf(stderr, "[STATE] %s\n", slot_status);
    if (slot != SLOT_EDITOR) notify(slot_status);
    return true;
}

bool slot_save_as(GBContext* ctx, int slot) { return with_slot(ctx, slot, slot_save_state_impl); }
bool slot_load_as(GBContext* ctx, int slot) { return with_slot(ctx, slot, slot_load_state_impl); }

bool gb_slots_editor_backup(GBContext* ctx) { return slot_save_as(ctx, SLOT_EDITOR); }
bool gb_slots_editor_restore(GBContext* ctx) { return slot_load_as(ctx, SLOT_EDITOR); }
bool gb_slots_auto_save(GBContext* ctx) { return slot_save_as(ctx, SLOT_AUTOMATIC); }

// --- GUI ----------------------------------------------------------------------------

int gb_slots_selected() { return slot_selected; }

void gb_slots_select(int n) {
    if (n >= SLOT_FIRST_MANUAL && n <= SLOT_LAST_MANUAL) slot_selected = n;
}

const char* gb_slots_status() { return slot_status; }

const SlotPreviewInfo* gb_slots_preview_info(int slot) {
    if (slot < 1 || slot > SLOT_PREVIEW_COUNT) return nullptr;
    SlotPreviewInfo& entry = slot_previews[slot - 1];
    // Built lazily: a stale entry re-reads its file and calls `preview_changed` here, not when the
    // save happens.
    if (entry.revision != slot_revision) rebuild_preview(slot, entry);
    return &entry;
}

int gb_slots_info(int slot, char* buf, size_t size) {
    const SlotPreviewInfo* entry = gb_slots_preview_info(slot);
    if (buf && size) std::snprintf(buf, size, "%s", entry ? entry->label : "Invalid slot");
    // -1 covers both an invalid slot number and a damaged slot. The label in `buf` tells them
    // apart.
    return entry ? entry->state : -1;
}

void gb_slots_shutdown() {
    for (int slot = 1; slot <= SLOT_PREVIEW_COUNT; ++slot) {
        SlotPreviewInfo& entry = slot_previews[slot - 1];
        // Only valid entries handed the sink a picture, so only those are told to drop it.
        if (entry.state == 1 && g_snapshot_hooks.preview_changed) g_snapshot_hooks.preview_changed(slot, nullptr);
        entry = SlotPreviewInfo{};
    }
    // The entries now hold revision 0 and the counter is above 1, so any later read rebuilds them.
    ++slot_revision;
}
