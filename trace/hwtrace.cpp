// Hardware trace writer: one text line per visible scanline with the LCD
// registers, the colour palettes once per frame, and at each vertical blank
// CRC-32 digests of OAM, tile maps, tile data, video RAM bank 1, the picture
// and work RAM together with the CPU registers. Two runs can then be compared
// with an ordinary line diff.
#include "trace/hwtrace.h"
#include "core/utf8_file.h"

#include <cstdio>

#include "core/ppu.h"
#include "core/vexl.h"

namespace {

FILE* hwtrace_file = nullptr;
uint32_t hwtrace_frame = 0;
uint32_t crc32_table[256];
bool crc32_init_done = false;

// Reflected polynomial of the CRC-32 used by zlib, PNG and Ethernet.
constexpr uint32_t CRC32_POLYNOMIAL = 0xEDB88320u;

void crc32_init() {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? CRC32_POLYNOMIAL ^ (c >> 1) : c >> 1;
        crc32_table[n] = c;
    }
    crc32_init_done = true;
}

// Running form: start from 0xFFFFFFFF, invert at the end.
uint32_t crc32_update(uint32_t crc, const uint8_t* data, uint64_t size) {
    if (!crc32_init_done) crc32_init();
    for (uint64_t i = 0; i < size; ++i) crc = (crc >> 8) ^ crc32_table[(crc ^ data[i]) & 0xFF];
    return crc;
}

// Digest of `size` bytes at `offset` in `base`; missing memory digests as 0.
uint32_t crc_of(const uint8_t* base, uint32_t offset, uint32_t size) {
    return base ? hwtrace_crc32(base + offset, size) : 0;
}

// The picture in memory order with each pixel little-endian, whatever the host.
uint32_t framebuffer_crc(const GBPPU* ppu) {
    if (!ppu) return 0;
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t px : ppu->framebuffer) {
        const uint8_t bytes[4] = {uint8_t(px), uint8_t(px >> 8), uint8_t(px >> 16), uint8_t(px >> 24)};
        crc = crc32_update(crc, bytes, 4);
    }
    return ~crc;
}

void write_palette_line(const char* name, const uint8_t* memory) {
    std::fprintf(hwtrace_file, "%s FRAME:%u CRC=%08X DATA=", name, hwtrace_frame, hwtrace_crc32(memory, 64));
    for (int i = 0; i < 64; ++i) std::fprintf(hwtrace_file, "%02X", memory[i]);
    std::fputc('\n', hwtrace_file);
}

}  // namespace

uint32_t hwtrace_crc32(const uint8_t* data, uint64_t size) {
    return ~crc32_update(0xFFFFFFFFu, data, size);
}

int hwtrace_init(const char* path) {
    hwtrace_close();
    hwtrace_frame = 0;
    if (!path) return 0;
    hwtrace_file = utf8_fopen(path, "w");
    if (!hwtrace_file) return 0;
    std::fputs("# tarnlift HW Trace\n", hwtrace_file);
    std::fputs("# Mode: CGB\n", hwtrace_file);
    std::fprintf(stderr, "[HWTRACE] Tracing to %s\n", path);
    return 1;
}

void hwtrace_close() {
    if (hwtrace_file) std::fclose(hwtrace_file);
    hwtrace_file = nullptr;
}

bool hwtrace_active() { return hwtrace_file != nullptr; }

uint32_t hwtrace_frame_count() { return hwtrace_frame; }

void hwtrace_scanline(GBContext* ctx, int line) {
    if (!hwtrace_file || vexl_lookahead) return;
    const GBPPU* p = ctx->ppu;
    if (!p) return;
    std::fprintf(hwtrace_file,
                 "SCANLINE:%d FRAME:%u LCDC=%02X STAT=%02X SCX=%02X SCY=%02X BGP=%02X OBP0=%02X OBP1=%02X "
                 "WY=%02X WX=%02X",
                 line & 0xFF, hwtrace_frame, p->lcdc, p->stat & 0x7F, p->scx, p->scy, p->bgp, p->obp0, p->obp1,
                 p->wy, p->wx);
    if (p->cgb_mode) std::fprintf(hwtrace_file, " BCPS=%02X OCPS=%02X", p->bcps, p->ocps);
    std::fputc('\n', hwtrace_file);
    if ((line & 0xFF) == 0 && p->cgb_mode) {
        write_palette_line("BGPAL", p->bg_palette);
        write_palette_line("OBJPAL", p->obj_palette);
    }
}

void hwtrace_vblank(GBContext* ctx) {
    if (!hwtrace_file || vexl_lookahead) return;
    const uint32_t oam = crc_of(ctx->oam, 0, GB_OAM_SIZE);
    const uint32_t tmap0 = crc_of(ctx->vram, 0x1800, 0x400);
    const uint32_t tmap1 = crc_of(ctx->vram, 0x1C00, 0x400);
    const uint32_t tdata = crc_of(ctx->vram, 0x0000, 0x1800);
    const uint32_t vram1 = crc_of(ctx->vram, 0x2000, 0x2000);
    const uint32_t fb = framebuffer_crc(ctx->ppu);
    std::fprintf(hwtrace_file,
                 "VBLANK FRAME:%u OAM_CRC=%08X TMAP0_CRC=%08X TMAP1_CRC=%08X TDATA_CRC=%08X VRAM1_CRC=%08X "
                 "FB_CRC=%08X\n",
                 hwtrace_frame, oam, tmap0, tmap1, tdata, vram1, fb);
    const uint32_t wram = crc_of(ctx->wram, 0, GB_WRAM_SIZE);
    gb_sync_timer(ctx);
    // The packed F byte is refreshed from the live flags, as PUSH AF would.
    ctx->f = gb_flags(ctx);
    std::fprintf(hwtrace_file,
                 "REGS FRAME:%u AF=%04X BC=%04X DE=%04X HL=%04X SP=%04X PC=%04X BANK=%d DIV=%04X WRAM=%08X\n",
                 hwtrace_frame, gb_af(ctx), gb_bc(ctx), gb_de(ctx), gb_hl(ctx), ctx->sp, ctx->pc, int(ctx->rom_bank),
                 ctx->div_counter, wram);
    ++hwtrace_frame;
}
