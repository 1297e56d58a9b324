// Placeholder until the picture unit lands.
#include "core/ppu.h"
#include <cstring>
const uint32_t dmg_palette[4] = {0xFFE0F8D0, 0xFF88C070, 0xFF346856, 0xFF081820};
void ppu_init(GBPPU* p) { std::memset(p, 0, sizeof *p); p->lcdc = 0x91; p->mode = 1; p->ly = 144; }
void ppu_reset(GBPPU* p) { ppu_init(p); }
void ppu_tick(GBPPU*, GBContext*, uint32_t) {}
uint8_t ppu_read_register(GBPPU*, uint16_t) { return 0xFF; }
void ppu_write_register(GBPPU*, GBContext*, uint16_t, uint8_t) {}
bool ppu_frame_ready(const GBPPU* p) { return p->frame_ready; }
void ppu_clear_frame_ready(GBPPU* p) { p->frame_ready = 0; }
uint32_t* ppu_get_framebuffer(GBPPU* p) { return p->framebuffer; }
void ppu_render_scanline(GBPPU*, GBContext*) {}
