// The Seasons item editor's model: the draft, its item and name tables, the
// ROM check, the play-state gate, reading a draft from the running game and
// building the new work-RAM image from it. The window is seasons_editor_window.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gui/editors/item_editor_model.h"

struct GBContext;

namespace seasons_editor {

constexpr int ITEM_COUNT = 17;

// The editor's working copy of the game; trade_item counts as editor_trade_names.
struct Draft : ItemDraftFields<ITEM_COUNT> {
    int32_t seasons;               // Rod of Seasons: bit 0 Spring, 1 Summer, 2 Autumn, 3 Winter
};

// The draft's item-power field, for the shared model and window.
inline int32_t& item_powers(Draft& d) { return d.seasons; }
inline int32_t item_powers(const Draft& d) { return d.seasons; }

extern const EditorItem items[ITEM_COUNT];
extern const ItemEditorGame GAME;

// Rod of Seasons level byte: seasons owned in bits 0-3, the rod in bit 7.
constexpr uint16_t RAM_ROD_SEASONS = 0xC6B0;
// Visiting a Gale Seed warp tree sets bit 4 of its byte.
constexpr uint16_t GALE_TREES[6] = {0xC710, 0xC75F, 0xC767, 0xC772, 0xC79E, 0xC7F8};

// SHA-1 of a byte range as 40 lowercase hexadecimal digits.
std::string sha1(const uint8_t* data, size_t size);
// The verified USA Seasons image (hashed once per ROM buffer).
bool supported_rom(const GBContext* ctx);
// The play-state gate: the first failing check's message, or null.
const char* block_reason(const GBContext* ctx);

void read_draft(const GBContext* ctx, Draft& draft);
bool build(const GBContext* ctx, const Draft& draft, uint8_t* out, char* message, size_t message_size);
int capacity(int ring_box_level);

} // namespace seasons_editor

// A level's name for an item row; "Choose a level" outside 0..max.
const char* editor_level_label(int row, int level);
extern const char* const editor_trade_names[TRADE_CHOICES];
