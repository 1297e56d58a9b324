// Save-state slots: numbering and file names, the selected slot, the status
// texts the GUI shows, saving and loading the selected slot, the preview
// entries, the autosave ring with its clock, and the editor restore point.
//
// Slot numbers: 0 the automatic snapshot, 1-10 the manual slots, 11 the
// editor restore point, 12-16 the autosave ring (autosave-01 .. autosave-05).
//
// Everything here is free of SDL. The front end installs `SnapshotHooks` once
// (side-file directory, extra-item guard and reset, audio ring flush, the
// preview picture sink and its clocks) and binds its context; it then calls
// the functions below from the main thread, between frames:
//   - F5/F7 and the menu requests: slot_save_state_impl / slot_load_state_impl
//   - every presented frame: gb_autosaves_tick(ctx, minutes, menu_active)
//   - the GUI: gb_slots_selected/select/status/info, gb_autosaves_info/status/load
//   - the editors: gb_slots_editor_backup / gb_slots_editor_restore
//   - shutdown: gb_slots_shutdown
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/snapshot/snapshot.h"

struct GBContext;

constexpr int SLOT_AUTOMATIC = 0;
constexpr int SLOT_FIRST_MANUAL = 1;
constexpr int SLOT_LAST_MANUAL = 10;
constexpr int SLOT_EDITOR = 11;
constexpr int SLOT_FIRST_AUTOSAVE = 12;
constexpr int SLOT_LAST_AUTOSAVE = 16;
constexpr int AUTOSAVE_COUNT = 5;
constexpr int SLOT_PREVIEW_COUNT = 16;  // slots 1..16 have preview entries
constexpr size_t SLOT_STATUS_SIZE = 192;
constexpr size_t SLOT_LABEL_SIZE = 96;
// Game state byte in work RAM: 2 during normal gameplay, other values while a
// room loads or outside play. Autosave time counts only at 2.
constexpr uint16_t GAME_STATE_ADDRESS = 0xC2EE;
constexpr uint8_t GAME_STATE_PLAYING = 2;

// What the front end supplies. Every entry may be null.
struct SnapshotHooks {
    // "<side-file directory><name>" into `out`; false when it does not fit.
    // Null: names are relative to the working directory.
    bool (*side_file_path)(char* out, size_t size, const char* name);
    // Extra-item guard: true refuses the save (an extra-item action is in
    // flight). See snapshot_item_objects_busy for the item-object half.
    bool (*save_blocked)(GBContext* ctx);
    // Called after a snapshot passed every check, before it is applied: reset
    // both extra-item engines, bind them to `ctx`, release the joypad bytes.
    void (*reset_extra_items)(GBContext* ctx);
    // Called after a snapshot was applied: empty the audio ring (zero it, read
    // and write positions 0) under the audio device lock.
    void (*flush_audio_ring)();
    // A preview entry was rebuilt: `pixels` is the slot's 160 x 144 picture
    // (0xAARRGGBB little-endian, pitch 640) to upload, or null when the slot
    // has none and any old texture is to be destroyed. Valid during the call.
    void (*preview_changed)(int slot, const uint8_t* pixels);
    // Millisecond tick for the autosave clock (wraps). Null: a steady clock.
    uint32_t (*ticks_ms)();
    // Wall-clock seconds since 1970 for saved_at. Null: time().
    int64_t (*wall_clock)();
    // A short message for the player about a save or load that the player
    // asked for (F5, F7, the slot windows) or an autosave. Null: none shown.
    void (*notify)(const char* text);
    // The label of the key that loads a state ("F7"), or null when no key
    // does. Null hook: no key is named.
    const char* (*load_state_key)();
};

// Copies the table; null restores the empty one.
void gb_slots_set_hooks(const SnapshotHooks* hooks);
// The context previews are checked against (the front end's bound context).
void gb_slots_bind_context(GBContext* ctx);
// Back to the start-up state: selection 1, initial texts, fresh revision and
// empty preview entries, stopped autosave clock. Hooks stay.
void gb_slots_reset();

// --- Names and files -----------------------------------------------------------

// The slot's file name ("savestate-slot03.bin", "autosave-02.bin", ...) into
// `out`; false for a slot outside 0..16 or when it does not fit.
bool slot_file_name(int slot, char* out, size_t size);
// The full path in the side-file directory (at most 511 characters).
bool slot_path(int slot, char* out, size_t size);
// Opens the slot's file for reading, or its ".bak" when that fails; null when
// neither opens. The caller closes it.
FILE* slot_open(int slot);
// The slot's snapshot with every check against `ctx`; the file is closed in
// every case.
bool slot_read(int slot, GBContext* ctx, SlotHeader& header, std::vector<uint8_t>& payload,
               SnapshotError* why = nullptr);

// --- Saving and loading the selected slot ----------------------------------------

bool slot_save_state_impl(GBContext* ctx);
bool slot_load_state_impl(GBContext* ctx);
// Save or load `slot` instead of the selected one; the selection is put back.
bool slot_save_as(GBContext* ctx, int slot);
bool slot_load_as(GBContext* ctx, int slot);

// The item-object half of the extra-item guard: true when any of the item
// slots at 0xD200, 0xD300, 0xD400 and 0xD500 (work RAM bank 1) is in use
// (byte +0), holds an item that `usable` accepts (byte +1) and was started by
// an extra button (byte +3 one of 0x04, 0x08, 0x10, 0x20, 0x40, 0x80).
bool snapshot_item_objects_busy(const GBContext* ctx, bool (*usable)(int item));

// --- GUI ----------------------------------------------------------------------------

int gb_slots_selected();
// Selects slot n when n is 1..10; other values are ignored.
void gb_slots_select(int n);
const char* gb_slots_status();
const char* gb_autosaves_status();
// State of slot 1..16 (1 valid, 0 empty, -1 damaged or incompatible) and its
// label into `buf` ("%Y-%m-%d %H:%M:%S" local time, "Empty slot", "Damaged or
// incompatible"); -1 and "Invalid slot" for any other slot.
int gb_slots_info(int slot, char* buf, size_t size);
// The same for the autosave at rank 1..5, 1 being the newest valid one.
int gb_autosaves_info(int rank, char* buf, size_t size);
// Slot number (12..16) of the autosave at rank 1..5; 0 for another rank.
int gb_autosaves_slot(int rank);
// Loads the autosave at rank 1..5; the next autosave comes a full interval
// later.
bool gb_autosaves_load(GBContext* ctx, int rank);

// A slot's preview entry, rebuilt when a save happened since it was built.
struct SlotPreviewInfo {
    int revision;      // the slot revision it was built for
    int64_t saved_at;  // INT64_MIN when the slot is not valid
    int state;         // 1 valid, 0 empty, -1 damaged or incompatible
    char label[SLOT_LABEL_SIZE];
};
// Entry for slot 1..16 (rebuilt when stale, calling `preview_changed`); null
// for another slot.
const SlotPreviewInfo* gb_slots_preview_info(int slot);
// Discards every preview entry (the sink is told for each valid one).
void gb_slots_shutdown();

// --- Autosaves, restore point, automatic snapshot ------------------------------------

// Once per presented frame. Counts real time while `menu_active` is false,
// `minutes` is at least 1 and the game is in normal play; after `minutes`
// minutes of it the next ring file is written. A changed `minutes` restarts
// the count.
void gb_autosaves_tick(GBContext* ctx, int minutes, bool menu_active);
// Stops the clock and restores the initial autosave text (gb_slots_reset
// calls it).
void gb_autosaves_reset();
// The ring file the next autosave writes: the first of 12..16 that does not
// read back valid, else the one saved longest ago (the lower slot on a tie).
int autosave_target_slot(GBContext* ctx);
// Slots 12..16 ordered newest first by their saved times (INT64_MIN for an
// invalid one, so those come last); `times` is indexed by slot - 12.
void autosave_rank_order(const int64_t times[AUTOSAVE_COUNT], int slots_out[AUTOSAVE_COUNT]);

bool gb_slots_editor_backup(GBContext* ctx);
bool gb_slots_editor_restore(GBContext* ctx);
bool gb_slots_auto_save(GBContext* ctx);
