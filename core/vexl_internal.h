// Internals shared by the core's own source files; not part of its interface.
#pragma once

#include "core/vexl.h"

// TIMA counts falling edges of this divider bit, selected by TAC bits 0-1.
constexpr uint16_t TIMER_BITS[4] = {0x0200, 0x0008, 0x0020, 0x0080};

// TIMA + 1; from 0xFF it reloads TMA and requests the timer interrupt.
void gb_timer_increment(GBContext* ctx);

// Ends the process once the instruction limit is reached (the tick and step wording).
void vexl_check_limit();
