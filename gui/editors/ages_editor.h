// The Ages item editor's model: the draft, its item and name tables, the ROM
// check, the play-state gate, reading a draft from the running game and
// building the new work-RAM image from it. It is the Seasons model's twin on
// the shared item editor model; the Harp of Ages, the swimming equipment and
// the two eras' Gale Seed trees are its own rules. The window is
// ages_editor_window.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/editors/item_editor_model.h"

struct GBContext;

namespace ages_editor {

constexpr int ITEM_COUNT = 18;

// The editor's working copy of the game; trade_item counts as ages_ui_trade_names.
struct Draft : ItemDraftFields<ITEM_COUNT> {
    int32_t harp_tunes;            // bit 0 Tune of Echoes, 1 Tune of Currents, 2 Tune of Ages
};

// The draft's item-power field, for the shared model and window.
inline int32_t& item_powers(Draft& d) { return d.harp_tunes; }
inline int32_t item_powers(const Draft& d) { return d.harp_tunes; }

extern const EditorItem items[ITEM_COUNT];
extern const ItemEditorGame GAME;

constexpr uint8_t HARP_OF_AGES = 0x11;
constexpr uint8_t FLIPPERS = 0x2E;
constexpr uint8_t MERMAID_SUIT = 0x4A;
constexpr uint8_t TREASURE_TUNE_OF_ECHOES = 0x25;  // 0x25-0x27: the three tunes learnt
constexpr uint16_t RAM_HARP_TUNE = 0xC6B7;         // the selected tune, 1-3, 0 = none
// Link swims while 0xCC5D is non-zero or bit 6 of 0xCC34 is set.
constexpr uint16_t RAM_SWIMMING = 0xCC5D;
constexpr uint16_t RAM_SWIM_STATE = 0xCC34;
// Visiting a Gale Seed warp tree sets bit 4 of its byte; the warp menu needs
// a tree of each era. One present-era tree byte counts only with bit 7 set too.
constexpr uint16_t GALE_TREES_FIRST[3] = {0xC713, 0xC778, 0xC7C1};
constexpr uint16_t GALE_TREE_BOTH_BITS = 0xC7AC;
constexpr uint16_t GALE_TREES_SECOND[6] = {0xC808, 0xC825, 0xC82D, 0xC878, 0xC880, 0xC8C1};

// SHA-1 of a byte range as 40 lowercase hexadecimal digits.
std::string sha1(const uint8_t* data, size_t size);
// The verified USA Ages image (hashed once per ROM buffer).
bool supported_rom(const GBContext* ctx);
// The play-state gate: the first failing check's message, or null.
const char* block_reason(const GBContext* ctx);
// Whether `image` (0xC000-0xCFFF) has a visited Gale Seed tree in both eras.
bool gale_destination_known(const uint8_t* image);

void read_draft(const GBContext* ctx, Draft& draft);
bool build(const GBContext* ctx, const Draft& draft, uint8_t* out, char* message, size_t message_size);
int capacity(int ring_box_level);

} // namespace ages_editor

// A level's name for an Ages item row; "Choose a level" outside 0..max.
const char* ages_ui_level_label(int row, int level);
extern const char* const ages_ui_trade_names[TRADE_CHOICES];
// The ring names both games share.
extern const char* const (&ages_ui_ring_names)[RING_COUNT];
