// The CPU locked out of what the picture unit is using: OAM through the OAM
// scan and the drawing period, video memory and the colour palette data
// ports through the drawing period (reads 0xFF, writes lost, a palette
// index still advancing). The edges are given against the M-cycle in which
// STAT's mode bits change, as measured on the cycle-accurate peer with
// tools/memory_lock_probe.py: video memory's match them, OAM closes one
// M-cycle before a line's OAM scan shows, the palette ports open one
// M-cycle after the drawing period ends. "At cycle c" is the cycle of the
// access itself; in normal speed a cycle is a dot.
#include "core/ppu.h"
#include "core/vexl.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint8_t LD_A_HL = 0x7E, LD_HL_A = 0x77, LDH_FROM = 0xF0, LDH_TO = 0xE0;
constexpr uint8_t BCPD = 0x69;
constexpr uint8_t KEPT = 0x42, WRITTEN = 0x5A;

struct PpuPoint {
    uint8_t ly;
    uint32_t mode, dots;
};

// Each point puts a mode change at cycle 16.
constexpr PpuPoint OAM_SCAN_IN_16 = {4, 0, 204 - 16};     // line 5's OAM scan
constexpr PpuPoint DRAWING_IN_16 = {5, 2, 80 - 16};       // its drawing period
constexpr PpuPoint VBLANK_IN_16 = {143, 0, 204 - 16};     // VBlank after line 143
constexpr PpuPoint OAM_SCAN_0_IN_16 = {0, 1, 456 - 16};     // line 0 (LY 0 since line 153)

enum class Area { Vram, Oam, Palette };

struct Access {
    Area area;
    bool write;
};

// Runs one access at `at` cycles from `point` (the drawing period lengthened
// by SCX's fine scroll `scx`) in a colour-mode machine whose video memory,
// OAM and background palette byte 0 hold KEPT. Returns what a read gives, or
// the byte a write of WRITTEN leaves; `index` gets BCPS afterwards.
uint8_t run_access(PpuPoint point, uint8_t scx, Access access, uint32_t at, bool double_speed = false,
                   uint8_t* index = nullptr) {
    // LD A,(HL) and LD (HL),A access memory in their second M-cycle, an LDH
    // in its third.
    const std::vector<uint8_t> code =
        access.area == Area::Palette ? std::vector<uint8_t>{access.write ? LDH_TO : LDH_FROM, BCPD}
                                     : std::vector<uint8_t>{access.write ? LD_HL_A : LD_A_HL};
    const uint32_t lead = access.area == Area::Palette ? 0 : 4;
    TimedProgram program = timed_program(at + lead, code);
    program.rom[0x143] = 0x80;  // a colour cartridge: palette memory is its own
    TestMachine m(program.rom);
    const uint16_t addr = access.area == Area::Oam ? 0xFE00 : 0x8000;
    m->vram[0] = KEPT;
    m->oam[0] = KEPT;
    m->ppu->bg_palette[0] = KEPT;
    m->ppu->bcps = 0x80;  // byte 0, advancing after each write
    m->ppu->scx = scx;
    m->ppu->ly = point.ly;
    m->ppu->mode = point.mode;
    m->ppu->dots = point.dots;
    if (double_speed) m->io[IO_KEY1] = 0x80;
    m->h = uint8_t(addr >> 8);
    m->l = uint8_t(addr);
    m->a = WRITTEN;
    run_to_end(m.ctx, program);
    EXPECT_EQ(m->pc, program.end);
    if (index) *index = m->ppu->bcps;
    if (!access.write) return m->a;
    switch (access.area) {
    case Area::Vram: return m->vram[0];
    case Area::Oam: return m->oam[0];
    case Area::Palette: return m->ppu->bg_palette[0];
    }
    return 0;
}

constexpr Access READ_VRAM = {Area::Vram, false}, WRITE_VRAM = {Area::Vram, true};
constexpr Access READ_OAM = {Area::Oam, false}, WRITE_OAM = {Area::Oam, true};
constexpr Access READ_PALETTE = {Area::Palette, false}, WRITE_PALETTE = {Area::Palette, true};
constexpr uint8_t LOCKED = 0xFF;

} // namespace

TEST(MemoryLock, OpensAndClosesWithTheModeBits) {
    struct Case {
        const char* what;
        PpuPoint point;
        uint8_t scx;
        Access access;
        uint32_t at;
        uint8_t result;
    };
    const Case cases[] = {
        // OAM closes one M-cycle before the OAM scan shows in STAT, as its
        // interrupt comes; video memory stays open through the scan.
        {"OAM read two M-cycles before the OAM scan", OAM_SCAN_IN_16, 0, READ_OAM, 8, KEPT},
        {"OAM read one M-cycle before the OAM scan", OAM_SCAN_IN_16, 0, READ_OAM, 12, LOCKED},
        {"OAM write two M-cycles before the OAM scan", OAM_SCAN_IN_16, 0, WRITE_OAM, 8, WRITTEN},
        {"OAM write one M-cycle before the OAM scan", OAM_SCAN_IN_16, 0, WRITE_OAM, 12, KEPT},
        {"OAM read in the OAM scan", OAM_SCAN_IN_16, 0, READ_OAM, 16, LOCKED},
        {"video memory read in the OAM scan", OAM_SCAN_IN_16, 0, READ_VRAM, 16, KEPT},
        {"line 0's OAM scan: open two M-cycles before", OAM_SCAN_0_IN_16, 0, WRITE_OAM, 8, WRITTEN},
        {"line 0's OAM scan: locked one M-cycle before", OAM_SCAN_0_IN_16, 0, WRITE_OAM, 12, KEPT},
        {"VBlank has no OAM scan to lock OAM before", VBLANK_IN_16, 0, WRITE_OAM, 12, WRITTEN},
        {"OAM write as VBlank starts", VBLANK_IN_16, 0, WRITE_OAM, 16, WRITTEN},
        // The drawing period: video memory and the palette data close with
        // it, OAM stays closed.
        {"video memory read in the OAM scan's last M-cycle", DRAWING_IN_16, 0, READ_VRAM, 12, KEPT},
        {"video memory read as drawing starts", DRAWING_IN_16, 0, READ_VRAM, 16, LOCKED},
        {"video memory write in the OAM scan's last M-cycle", DRAWING_IN_16, 0, WRITE_VRAM, 12, WRITTEN},
        {"video memory write as drawing starts", DRAWING_IN_16, 0, WRITE_VRAM, 16, KEPT},
        {"palette read in the OAM scan's last M-cycle", DRAWING_IN_16, 0, READ_PALETTE, 12, KEPT},
        {"palette read as drawing starts", DRAWING_IN_16, 0, READ_PALETTE, 16, LOCKED},
        {"palette write in the OAM scan's last M-cycle", DRAWING_IN_16, 0, WRITE_PALETTE, 12, WRITTEN},
        {"palette write as drawing starts", DRAWING_IN_16, 0, WRITE_PALETTE, 16, KEPT},
        {"OAM read while drawing", DRAWING_IN_16, 0, READ_OAM, 100, LOCKED},
        // ...and video memory and OAM open again with HBlank: 172 dots, or
        // in the M-cycle in which the last pixel leaves when the fine scroll
        // delays it (SCX & 7 = 1-3 end with a plain line, 4-7 one M-cycle
        // later); the palette ports one M-cycle later.
        {"video memory read in drawing's last M-cycle", DRAWING_IN_16, 0, READ_VRAM, 16 + 168, LOCKED},
        {"video memory read as HBlank starts", DRAWING_IN_16, 0, READ_VRAM, 16 + 172, KEPT},
        {"video memory write as HBlank starts", DRAWING_IN_16, 0, WRITE_VRAM, 16 + 172, WRITTEN},
        {"OAM write as HBlank starts", DRAWING_IN_16, 0, WRITE_OAM, 16 + 172, WRITTEN},
        {"palette write as HBlank starts", DRAWING_IN_16, 0, WRITE_PALETTE, 16 + 172, KEPT},
        {"palette read as HBlank starts", DRAWING_IN_16, 0, READ_PALETTE, 16 + 172, LOCKED},
        {"palette write one M-cycle into HBlank", DRAWING_IN_16, 0, WRITE_PALETTE, 16 + 176, WRITTEN},
        {"palette read one M-cycle into HBlank", DRAWING_IN_16, 0, READ_PALETTE, 16 + 176, KEPT},
        {"SCX & 7 = 3 ends with a plain line", DRAWING_IN_16, 3, WRITE_VRAM, 16 + 172, WRITTEN},
        {"SCX & 7 = 3: palette open one M-cycle later", DRAWING_IN_16, 3, READ_PALETTE, 16 + 176, KEPT},
        {"SCX & 7 = 4: still locked", DRAWING_IN_16, 4, WRITE_VRAM, 16 + 172, KEPT},
        {"a longer drawing period: still locked", DRAWING_IN_16, 7, WRITE_VRAM, 16 + 172, KEPT},
        {"a longer drawing period: open at its end", DRAWING_IN_16, 7, WRITE_VRAM, 16 + 176, WRITTEN},
        {"a longer drawing period: OAM still locked", DRAWING_IN_16, 7, READ_OAM, 16 + 172, LOCKED},
        {"a longer drawing period: palette locked at its end", DRAWING_IN_16, 7, READ_PALETTE, 16 + 176, LOCKED},
        {"a longer drawing period: palette open after", DRAWING_IN_16, 7, READ_PALETTE, 16 + 180, KEPT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run_access(c.point, c.scx, c.access, c.at), c.result) << c.what;
}

// In double speed an M-cycle is 2 dots: the drawing period that starts 16
// dots on starts 32 cycles on. OAM closes early for writes only, the palette
// ports open and close one M-cycle after video memory. HBlank shows from the
// first M-cycle after the last pixel: SCX & 7 = 1 and 2 end together.
TEST(MemoryLock, DoubleSpeedLocksByItsOwnMCycles) {
    struct Case {
        const char* what;
        PpuPoint point;
        uint8_t scx;
        Access access;
        uint32_t at;
        uint8_t result;
    };
    const Case cases[] = {
        {"video memory before drawing", DRAWING_IN_16, 0, WRITE_VRAM, 28, WRITTEN},
        {"video memory as drawing starts", DRAWING_IN_16, 0, WRITE_VRAM, 32, KEPT},
        {"video memory in drawing's last M-cycle", DRAWING_IN_16, 0, READ_VRAM, 32 + 340, LOCKED},
        {"video memory as HBlank starts", DRAWING_IN_16, 0, READ_VRAM, 32 + 344, KEPT},
        {"SCX & 7 = 1: one M-cycle longer", DRAWING_IN_16, 1, READ_VRAM, 32 + 344, LOCKED},
        {"SCX & 7 = 1: open after it", DRAWING_IN_16, 1, READ_VRAM, 32 + 348, KEPT},
        {"SCX & 7 = 2: open with 1", DRAWING_IN_16, 2, READ_VRAM, 32 + 348, KEPT},
        {"SCX & 7 = 3: one more M-cycle", DRAWING_IN_16, 3, READ_VRAM, 32 + 348, LOCKED},
        {"palette as drawing starts", DRAWING_IN_16, 0, WRITE_PALETTE, 32, WRITTEN},
        {"palette one M-cycle into drawing", DRAWING_IN_16, 0, WRITE_PALETTE, 36, KEPT},
        {"palette as HBlank starts", DRAWING_IN_16, 0, READ_PALETTE, 32 + 344, LOCKED},
        {"palette one M-cycle into HBlank", DRAWING_IN_16, 0, READ_PALETTE, 32 + 348, KEPT},
        {"OAM read one M-cycle before the OAM scan", OAM_SCAN_IN_16, 0, READ_OAM, 28, KEPT},
        {"OAM write one M-cycle before the OAM scan", OAM_SCAN_IN_16, 0, WRITE_OAM, 28, KEPT},
        {"OAM write two M-cycles before the OAM scan", OAM_SCAN_IN_16, 0, WRITE_OAM, 24, WRITTEN},
        {"OAM read in the OAM scan", OAM_SCAN_IN_16, 0, READ_OAM, 32, LOCKED},
    };
    for (const Case& c : cases) EXPECT_EQ(run_access(c.point, c.scx, c.access, c.at, true), c.result) << c.what;
}

// A palette write lost to the drawing period still moves the index on.
TEST(MemoryLock, ALostPaletteWriteStillAdvancesTheIndex) {
    uint8_t index = 0;
    EXPECT_EQ(run_access(DRAWING_IN_16, 0, WRITE_PALETTE, 16, false, &index), KEPT);
    EXPECT_EQ(index, 0x81);
}

// The line the LCD starts with has no OAM scan: OAM is open until its
// drawing period begins 80 dots on, and video memory until then too.
TEST(MemoryLock, TheFirstLineAfterSwitchOnHasNoOamScan) {
    struct Case {
        Access access;
        uint32_t at;
        uint8_t result;
    };
    const Case cases[] = {
        {READ_OAM, 12, KEPT},  {READ_OAM, 76, KEPT},  {READ_OAM, 80, LOCKED},
        {READ_VRAM, 76, KEPT}, {READ_VRAM, 80, LOCKED},
    };
    for (const Case& c : cases) {
        TimedProgram program = timed_program(c.at + 4, {LD_A_HL});
        TestMachine m(program.rom);
        m->oam[0] = KEPT;
        m->vram[0] = KEPT;
        gb_write8(m.ctx, 0xFF40, 0x11);
        gb_write8(m.ctx, 0xFF40, 0x91);  // on at cycle 0
        m->h = c.access.area == Area::Oam ? 0xFE : 0x80;
        m->l = 0;
        run_to_end(m.ctx, program);
        EXPECT_EQ(m->a, c.result) << (c.access.area == Area::Oam ? "OAM" : "video memory") << " at " << c.at;
    }
}
