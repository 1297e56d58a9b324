// A line-oriented text trace of the video hardware, for comparing two runs
// line by line. Closed by default: the PPU's two calls then cost one test.
#pragma once

#include <cstdint>

struct GBContext;

int hwtrace_init(const char* path);
void hwtrace_close();
void hwtrace_scanline(GBContext* ctx, int line);
void hwtrace_vblank(GBContext* ctx);
bool hwtrace_active();
uint32_t hwtrace_frame_count();
// Standard reflected CRC-32 (the one zlib computes).
uint32_t hwtrace_crc32(const uint8_t* data, uint64_t size);
