// Placeholder until the trace writer lands.
#include "trace/hwtrace.h"
int hwtrace_init(const char*) { return 0; }
void hwtrace_close() {}
void hwtrace_scanline(GBContext*, int) {}
void hwtrace_vblank(GBContext*) {}
bool hwtrace_active() { return false; }
uint32_t hwtrace_frame_count() { return 0; }
uint32_t hwtrace_crc32(const uint8_t*, uint64_t) { return 0; }
