// The play-state gate in front of every editor read and write: the game must
// have one of its files loaded and stand in normal gameplay, with no room
// load, cutscene, menu, text box, warp, forced move or screen transition.
#pragma once

#include "gui/editors/game_ram.h"

struct GBContext;

// The first failing check's message, or null when editing may proceed.
// Reads the context's RAM buffers directly.
const char* editor_block_reason(const OracleGameRam& ram, const GBContext* ctx);
