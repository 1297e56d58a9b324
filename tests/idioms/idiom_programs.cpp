// The programs of idiom_programs.h, assembled byte by byte with the helpers
// of rom_code.h. Each builder reads top to bottom like the program it makes;
// the comment beside a byte run is its assembly.
#include "tests/idioms/idiom_programs.h"

#include <algorithm>
#include <string>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "tests/platform/rom_code.h"

namespace {

// I/O registers, as the low byte of their 0xFFxx address (for LDH).
enum : uint8_t {
    P1 = 0x00, SB = 0x01, SC = 0x02, DIV = 0x04, TIMA = 0x05, TMA = 0x06, TAC = 0x07, IF = 0x0F,
    LCDC = 0x40, STAT = 0x41, LY = 0x44, LYC = 0x45, DMA = 0x46, KEY1 = 0x4D, VBK = 0x4F,
    HDMA1 = 0x51, HDMA2 = 0x52, HDMA3 = 0x53, HDMA4 = 0x54, HDMA5 = 0x55,
    BCPS = 0x68, BCPD = 0x69, OCPS = 0x6A, OCPD = 0x6B, SVBK = 0x70, SCY = 0x42, SCX = 0x43, WY = 0x4A, WX = 0x4B,
};

// Shared routines in every image, between the interrupt vectors and the header.
constexpr uint16_t PASS = 0x0068, FAIL = 0x0078, COPY = 0x0088, COMPARE = 0x0098;
constexpr uint16_t MAIN = 0x0150;
constexpr uint8_t JP = 0xC3, JP_NZ = 0xC2, JP_Z = 0xCA, JR_C = 0x38, JR_NC = 0x30;

// A ROM image being written: the shared routines are in place, and `c`
// writes the main program from MAIN on.
struct Program {
    std::vector<uint8_t> rom;
    Code c{rom, 0};

    Program(const char* title, size_t size = 0x8000, uint8_t cart_type = 0x00, uint8_t ram_code = 0x00)
        : rom(size, 0) {
        const std::vector<uint8_t> image = colour_rom_image(title);
        std::copy(image.begin(), image.begin() + 0x150, rom.begin());  // entry point and header
        rom[0x147] = cart_type;
        for (uint8_t code = 0; (0x8000u << code) < size; ++code) rom[0x148] = uint8_t(code + 1);
        rom[0x149] = ram_code;
        for (uint16_t vector = 0x40; vector <= 0x60; vector += 8) rom[vector] = 0xD9;  // reti
        c.at = PASS;
        // di; B..L = 3, 5, 8, 13, 21, 34; ld b,b; jr $
        c.emit({0xF3, 0x06, 3, 0x0E, 5, 0x16, 8, 0x1E, 13, 0x26, 21, 0x2E, 34, 0x40, 0x18, 0xFE});
        c.at = FAIL;
        // di; B..L = 0x42 (A keeps the check's number); ld b,b; jr $
        c.emit({0xF3, 0x06, 0x42, 0x48, 0x50, 0x58, 0x60, 0x68, 0x40, 0x18, 0xFE});
        c.at = COPY;  // BC bytes from HL to DE
        c.emit({0x2A, 0x12, 0x13, 0x0B, 0x78, 0xB1});  // ld a,(hl+); ld (de),a; inc de; dec bc; ld a,b; or c
        c.jr(JR_NZ, COPY);
        c.emit({0xC9});
        c.at = COMPARE;  // Z when the BC bytes at DE equal those at HL
        c.emit({0x1A, 0xBE, 0xC0, 0x13, 0x23, 0x0B, 0x78, 0xB1});  // ld a,(de); cp (hl); ret nz; inc de; inc hl; dec bc; ld a,b; or c
        c.jr(JR_NZ, COMPARE);
        c.emit({0xC9});
        c.at = MAIN;
        // di; ld sp,0xCFF0: the stack in work RAM bank 0, which SVBK leaves in place
        c.emit({0xF3, 0x31, 0xF0, 0xCF});
    }

    void op(std::initializer_list<uint8_t> bytes) { c.emit(bytes); }
    size_t here() const { return c.at; }
    void jump(uint8_t opcode, uint16_t to) { op({opcode, uint8_t(to), uint8_t(to >> 8)}); }
    void call(uint16_t to) { jump(0xCD, to); }
    // An interrupt vector that jumps to `handler`.
    void vector(uint16_t at, uint16_t handler) {
        rom[at] = JP;
        rom[at + 1] = uint8_t(handler);
        rom[at + 2] = uint8_t(handler >> 8);
    }

    // A JR or JP whose target comes later: `land` points it at the current address.
    size_t jr_ahead(uint8_t opcode) {
        op({opcode, 0});
        return c.at - 2;
    }
    size_t jp_ahead(uint8_t opcode) {
        op({opcode, 0, 0});
        return c.at - 3;
    }
    void land(size_t branch) {
        if (rom[branch] == JP || rom[branch] == JP_NZ || rom[branch] == JP_Z) {
            rom[branch + 1] = uint8_t(c.at);
            rom[branch + 2] = uint8_t(c.at >> 8);
        } else {
            rom[branch + 1] = uint8_t(int8_t(long(c.at) - long(branch + 2)));
        }
    }

    void set(uint8_t reg, uint8_t value) { op({0x3E, value, 0xE0, reg}); }  // ld a,value; ldh (reg),a
    void get(uint8_t reg) { op({0xF0, reg}); }                             // ldh a,(reg)
    void load(uint16_t addr) { jump(0xFA, addr); }                         // ld a,(addr)
    void store(uint16_t addr) { jump(0xEA, addr); }                        // ld (addr),a
    void hl(uint16_t v) { jump(0x21, v); }
    void de(uint16_t v) { jump(0x11, v); }
    void bc(uint16_t v) { jump(0x01, v); }

    // Fails with A = `code` unless the Z flag is set.
    void fail_unless_z(uint8_t code) { op({0x28, 0x05, 0x3E, code, JP, uint8_t(FAIL), uint8_t(FAIL >> 8)}); }
    // Fails with A = `code` unless A is `value`.
    void expect(uint8_t value, uint8_t code) {
        op({0xFE, value});
        fail_unless_z(code);
    }
    // Fails with A = `code` unless lo <= A <= hi.
    void expect_range(uint8_t lo, uint8_t hi, uint8_t code) {
        op({0xD6, lo, 0xFE, uint8_t(hi - lo + 1)});  // sub lo; cp hi-lo+1
        op({JR_C, 0x05, 0x3E, code, JP, uint8_t(FAIL), uint8_t(FAIL >> 8)});
    }

    // Runs `check` until it leaves NZ, at most `tries` times (0: 65536; counted in DE);
    // fails with A = `code` when it never does.
    template <class Check>
    void poll(uint16_t tries, uint8_t code, Check check) {
        de(tries);
        const size_t loop = here();
        check();
        const size_t done = jr_ahead(JR_NZ);
        op({0x1B, 0x7A, 0xB3});  // dec de; ld a,d; or e
        c.jr(JR_NZ, loop);
        op({0x3E, code});
        jump(JP, FAIL);
        land(done);
    }
    // Spins until LY is `line`.
    void wait_line(uint8_t line) {
        const size_t loop = here();
        op({0xF0, LY, 0xFE, line});
        c.jr(JR_NZ, loop);
    }
    // Spins until LY >= `line`.
    void wait_line_from(uint8_t line) {
        const size_t loop = here();
        op({0xF0, LY, 0xFE, line});
        c.jr(JR_C, loop);
    }
    // The LCD off at the start of VBlank, so video memory is free.
    void lcd_off() {
        wait_line_from(144);
        op({0xAF, 0xE0, LCDC});  // xor a; ldh (LCDC),a
    }
    void copy(uint16_t from, uint16_t to, uint16_t size) {
        hl(from);
        de(to);
        bc(size);
        call(COPY);
    }
    // Fails with `code` unless the `size` bytes at `at` equal those at `expected`.
    void compare(uint16_t expected, uint16_t at, uint16_t size, uint8_t code) {
        hl(expected);
        de(at);
        bc(size);
        call(COMPARE);
        fail_unless_z(code);
    }
    // Enables the interrupts in `mask` with none pending, then EI.
    void enable_interrupts(uint8_t mask) {
        op({0xAF, 0xE0, IF, 0x3E, mask, 0xEA, 0xFF, 0xFF, 0xFB});  // xor a; ldh (IF),a; ld a,mask; ld (IE),a; ei
    }

    // `bytes` bytes of palette memory from `from` in the ROM, through the
    // index register `index_reg` (BCPS or OCPS) with auto-increment.
    void palette(uint8_t index_reg, uint16_t from, uint8_t bytes) {
        set(index_reg, 0x80);
        hl(from);
        op({0x06, bytes});  // ld b,bytes
        const size_t next = here();
        op({0x2A, 0xE0, uint8_t(index_reg + 1), 0x05});  // ld a,(hl+); ldh (data),a; dec b
        c.jr(JR_NZ, next);
    }
    // Colours (15-bit) into the ROM at `at`, for palette().
    void colours(uint16_t at, std::initializer_list<uint16_t> list) {
        for (uint16_t colour : list) {
            rom[at++] = uint8_t(colour);
            rom[at++] = uint8_t(colour >> 8);
        }
    }

    std::vector<uint8_t> done() {
        set_header_checksum(rom);
        return std::move(rom);
    }
};

// Bytes no two nearby offsets share, so a copy that lands shifted is caught.
uint8_t pattern(size_t i) { return uint8_t(i * 37 + (i >> 8) * 11 + 1); }

// The game switches to double speed once at start-up, with every interrupt
// off: KEY1 = 1, P1 = 0x30, STOP, then a spin until KEY1 bit 7 is set. Before
// and after, DIV and TIMA (TAC = 4) are counted over the same 40 lines;
// running the start-up again in double speed must not switch back.
std::vector<uint8_t> speed_switch() {
    Program p("SPEEDSWITCH");
    constexpr uint16_t MEASURE = 0x1000, SWITCH = 0x1100;
    p.op({0xAF, 0xE0, IF, 0xEA, 0xFF, 0xFF});  // xor a; ldh (IF),a; ld (IE),a
    p.call(MEASURE);
    p.op({0x78});  // ld a,b
    p.expect_range(69, 74, 1);
    p.op({0x79});  // ld a,c
    p.expect_range(16, 19, 2);
    p.call(SWITCH);
    p.get(KEY1);
    p.op({0xE6, 0x81});  // and 0x81
    p.expect(0x80, 3);
    p.call(MEASURE);
    p.op({0x78});
    p.expect_range(140, 146, 4);
    p.op({0x79});
    p.expect_range(34, 38, 5);
    p.call(SWITCH);
    p.get(KEY1);
    p.op({0xE6, 0x81});
    p.expect(0x80, 6);
    p.call(MEASURE);
    p.op({0x78});
    p.expect_range(140, 146, 7);
    p.jump(JP, PASS);

    // B = DIV ticks and C = TIMA ticks from the start of line 10 to that of line 50.
    p.c.at = MEASURE;
    p.set(TAC, 0x04);
    p.wait_line(9);
    p.wait_line(10);
    p.op({0xF0, DIV, 0x47, 0xF0, TIMA, 0x4F});  // ldh a,(DIV); ld b,a; ldh a,(TIMA); ld c,a
    p.wait_line(50);
    p.op({0xF0, DIV, 0x90, 0x47});  // ldh a,(DIV); sub b; ld b,a
    p.op({0xF0, TIMA, 0x91, 0x4F, 0xC9});  // ldh a,(TIMA); sub c; ld c,a; ret

    p.c.at = SWITCH;
    p.op({0xF0, KEY1, 0xCB, 0x7F, 0xC0});  // ldh a,(KEY1); bit 7,a; ret nz: already double speed
    p.set(KEY1, 0x01);
    p.set(P1, 0x30);
    p.op({0x10, 0x00});  // stop
    const size_t spin = p.here();
    p.op({0xF0, KEY1, 0xCB, 0x7F});  // ldh a,(KEY1); bit 7,a
    p.c.jr(JR_Z, spin);
    p.op({0xC9});
    return p.done();
}

// SVBK and VBK read back with their unused bits set, and 0 in SVBK maps
// bank 1. A VBlank handler saves both, uses other banks, and writes the
// saved values back; the interrupted code must not notice.
std::vector<uint8_t> bank_registers() {
    Program p("BANKREGS");
    constexpr uint16_t HANDLER = 0x1000;
    p.vector(0x40, HANDLER);
    // A bank told apart from another by the byte each holds at `addr`.
    auto mark = [&p](uint8_t reg, uint8_t bank, uint16_t addr, uint8_t byte) {
        p.set(reg, bank);
        p.op({0x3E, byte});  // ld a,byte
        p.store(addr);
    };
    auto expect_mark = [&p](uint8_t reg, uint8_t bank, uint16_t addr, uint8_t byte, uint8_t code) {
        p.set(reg, bank);
        p.load(addr);
        p.expect(byte, code);
    };
    p.set(SVBK, 0x1A);
    p.get(SVBK);
    p.expect(0xFA, 1);
    mark(SVBK, 0x01, 0xD000, 0x11);
    mark(SVBK, 0x02, 0xD000, 0x22);
    expect_mark(SVBK, 0x1A, 0xD000, 0x22, 2);
    expect_mark(SVBK, 0x00, 0xD000, 0x11, 3);
    p.get(SVBK);
    p.expect(0xF8, 4);

    p.lcd_off();
    mark(VBK, 0x00, 0x8000, 0xAA);
    p.set(VBK, 0xE1);
    p.get(VBK);
    p.expect(0xFF, 5);
    mark(VBK, 0xE1, 0x8000, 0xBB);
    expect_mark(VBK, 0x00, 0x8000, 0xAA, 6);
    expect_mark(VBK, 0x01, 0x8000, 0xBB, 7);

    // Banks 1 (video) and 2 (work) selected while five VBlank handlers run.
    p.set(LCDC, 0x91);
    p.set(VBK, 0xE1);
    p.set(SVBK, 0x1A);
    p.op({0xAF, 0xE0, 0x80});  // xor a; ldh (0xFF80),a: handlers run
    p.enable_interrupts(0x01);
    const size_t loop = p.here();
    p.get(SVBK);
    p.expect(0xFA, 8);
    p.load(0xD000);
    p.expect(0x22, 9);
    p.get(VBK);
    p.expect(0xFF, 10);
    p.get(0x80);
    p.op({0xFE, 5});  // cp 5
    p.c.jr(JR_C, loop);
    p.jump(JP, PASS);

    p.c.at = HANDLER;
    p.op({0xF5, 0xF0, VBK, 0xF5, 0xF0, SVBK, 0xF5});  // push af; ldh a,(VBK); push af; ldh a,(SVBK); push af
    p.set(VBK, 0x00);
    p.set(SVBK, 0x07);
    p.op({0x3E, 0x77, 0xEA, 0x00, 0xD0});  // ld a,0x77; ld (0xD000),a
    p.op({0xF1, 0xE0, SVBK, 0xF1, 0xE0, VBK});  // pop af; ldh (SVBK),a; pop af; ldh (VBK),a
    p.op({0xF0, 0x80, 0x3C, 0xE0, 0x80, 0xF1, 0xD9});  // ldh a,(0xFF80); inc a; ldh (0xFF80),a; pop af; reti
    return p.done();
}

// General-purpose VRAM DMA started as the game starts it (HDMA5 bit 7 = 0),
// from switchable ROM and from work RAM banks 0, 2, 4 and 7, into both video
// RAM banks, with junk in the bits of HDMA2, HDMA3 and HDMA4 the hardware
// ignores; three with the LCD off from the main program, three from the
// VBlank handler with the LCD on. Then every destination byte is compared
// with the table the sources were copied from.
std::vector<uint8_t> vram_dma() {
    Program p("VRAMDMA", 0x10000, 0x19);  // MBC5, four banks
    constexpr uint16_t TABLE = 0x2000, TABLE_SIZE = 0x1000, HANDLER = 0x1000;
    for (size_t i = 0; i < TABLE_SIZE; ++i) {
        p.rom[TABLE + i] = pattern(i);
        p.rom[2 * 0x4000 + i] = pattern(i);
        p.rom[3 * 0x4000 + i] = pattern(i);
    }
    struct Case {
        uint8_t rom_bank;   // a source in switchable ROM, else 0
        uint8_t wram_bank;  // a source at 0xD000-0xDFFF, else 0
        uint16_t source;
        uint8_t vram_bank;
        uint16_t dest;
        uint8_t blocks;     // of 16 bytes
        bool from_vblank;
        uint16_t offset;    // where in the table the source's bytes come from
    };
    static const Case CASES[] = {
        {2, 0, 0x4010, 0, 0x8000, 0x01, false, 0x010},
        {0, 0, 0xC100, 1, 0x8100, 0x0A, false, 0x120},
        {0, 2, 0xD000, 0, 0x8800, 0x20, false, 0x230},
        {0, 4, 0xD200, 1, 0x9000, 0x22, true, 0x340},
        {0, 7, 0xD000, 0, 0x9800, 0x80, true, 0x450},
        {3, 0, 0x4560, 1, 0x9800, 0x80, true, 0x560},
    };
    auto transfer = [&p](const Case& k) {
        if (k.rom_bank) p.op({0x3E, k.rom_bank, 0xEA, 0x00, 0x20});  // ld a,bank; ld (0x2000),a
        if (k.wram_bank) p.set(SVBK, k.wram_bank);
        p.set(VBK, k.vram_bank);
        p.set(HDMA1, uint8_t(k.source >> 8));
        p.set(HDMA2, uint8_t(k.source | 0x0A));
        p.set(HDMA3, uint8_t(((k.dest >> 8) & 0x1F) | 0xE0));
        p.set(HDMA4, uint8_t(k.dest | 0x0F));
        p.set(HDMA5, uint8_t(k.blocks - 1));
    };

    p.lcd_off();
    for (const Case& k : CASES) {
        if (k.rom_bank) continue;
        if (k.wram_bank) p.set(SVBK, k.wram_bank);
        p.copy(uint16_t(TABLE + k.offset), k.source, uint16_t(k.blocks * 16));
    }
    for (const Case& k : CASES)
        if (!k.from_vblank) transfer(k);
    p.set(LCDC, 0x91);
    p.op({0xAF, 0xE0, 0x80});  // xor a; ldh (0xFF80),a: transfers the handler has made
    p.enable_interrupts(0x01);
    const size_t wait = p.here();
    p.op({0xF0, 0x80, 0xFE, 3});  // ldh a,(0xFF80); cp 3
    p.c.jr(JR_C, wait);
    p.op({0xF3});  // di
    p.lcd_off();
    for (size_t i = 0; i < std::size(CASES); ++i) {
        const Case& k = CASES[i];
        p.set(VBK, k.vram_bank);
        p.compare(uint16_t(TABLE + k.offset), k.dest, uint16_t(k.blocks * 16), uint8_t(i + 1));
    }
    p.jump(JP, PASS);

    // One transfer a VBlank, in table order.
    p.vector(0x40, HANDLER);
    p.c.at = HANDLER;
    p.op({0xF5});  // push af
    uint8_t number = 0;
    for (const Case& k : CASES) {
        if (!k.from_vblank) continue;
        p.op({0xF0, 0x80, 0xFE, number++});  // ldh a,(0xFF80); cp number
        const size_t next = p.jr_ahead(JR_NZ);
        transfer(k);
        p.op({0xF0, 0x80, 0x3C, 0xE0, 0x80});  // ldh a,(0xFF80); inc a; ldh (0xFF80),a
        p.land(next);
    }
    p.op({0xF1, 0xD9});  // pop af; reti
    return p.done();
}

// Serial with nothing plugged in: an internal-clock transfer ends after its
// eight bit times with IF bit 3 set and 0xFF shifted in; an external-clock
// listen, re-armed every frame, never completes; a serial handler that
// re-arms the listen after one (requested) interrupt gets no more.
std::vector<uint8_t> serial_no_partner() {
    Program p("SERIALNONE");
    constexpr uint16_t HANDLER = 0x1000;
    p.op({0xAF, 0xE0, IF, 0xEA, 0xFF, 0xFF});  // xor a; ldh (IF),a; ld (IE),a
    p.set(SB, 0xE0);
    p.set(SC, 0x01);
    p.set(SC, 0x81);
    p.op({0xF0, IF, 0xCB, 0x5F});  // ldh a,(IF); bit 3,a: not done at once
    p.fail_unless_z(1);
    // 8 bits of 512 cycles are 1024 M-cycles; give up after about 16000.
    p.poll(2000, 2, [&p] { p.op({0xF0, IF, 0xCB, 0x5F}); });  // ldh a,(IF); bit 3,a
    p.get(SB);
    p.expect(0xFF, 3);
    p.op({0xF0, SC, 0xCB, 0x7F});  // ldh a,(SC); bit 7,a: the transfer has ended
    p.fail_unless_z(4);

    // Listening as the title screen does, re-armed at each of ten VBlanks.
    p.op({0xAF, 0xE0, IF, 0x06, 10});  // xor a; ldh (IF),a; ld b,10
    const size_t frame = p.here();
    p.wait_line(143);
    p.wait_line(144);
    p.set(SB, 0xE1);
    p.set(SC, 0x00);
    p.set(SC, 0x80);
    p.op({0x05});  // dec b
    p.c.jr(JR_NZ, frame);
    p.op({0xF0, IF, 0xCB, 0x5F});  // ldh a,(IF); bit 3,a
    p.fail_unless_z(5);
    p.get(SC);
    p.expect(0xFC, 6);  // bits 2-6 are not wired and read 1
    p.get(SB);
    p.expect(0xE1, 7);

    // One interrupt asked for by the program; its handler re-arms the listen.
    p.vector(0x58, HANDLER);
    p.op({0xAF, 0xE0, 0x80});  // xor a; ldh (0xFF80),a: handler runs
    p.enable_interrupts(0x08);
    p.set(IF, 0x08);
    p.op({0x06, 10});  // ld b,10
    const size_t frame2 = p.here();
    p.wait_line(143);
    p.wait_line(144);
    p.op({0x05});
    p.c.jr(JR_NZ, frame2);
    p.op({0xF3});  // di
    p.get(0x80);
    p.expect(1, 8);
    p.jump(JP, PASS);

    p.c.at = HANDLER;
    p.op({0xF5, 0xF0, 0x80, 0x3C, 0xE0, 0x80});  // push af; ldh a,(0xFF80); inc a; ldh (0xFF80),a
    p.set(SC, 0x80);
    p.op({0xF1, 0xD9});  // pop af; reti
    return p.done();
}

// OAM DMA as the game runs it: a routine copied to 0xFF80 starts the
// transfer and waits 40 loops in high RAM, called from the VBlank handler
// with interrupts off and the stack in work RAM. It must return, and OAM must
// hold the source page.
std::vector<uint8_t> oam_dma() {
    Program p("OAMDMA");
    constexpr uint16_t HANDLER = 0x1000, ROUTINE = 0x1100, TABLE = 0x2000;
    for (size_t i = 0; i < 160; ++i) p.rom[TABLE + i] = pattern(i + 7);
    p.c.at = ROUTINE;
    p.op({0xE0, DMA, 0x3E, 40, 0x3D, 0x20, 0xFD, 0xC9});  // ldh (DMA),a; ld a,40; dec a; jr nz,-3; ret
    p.c.at = MAIN + 4;
    p.copy(ROUTINE, 0xFF80, 8);
    p.copy(TABLE, 0xC100, 160);
    p.op({0xAF, 0xE0, 0x90});  // xor a; ldh (0xFF90),a: transfers done
    p.enable_interrupts(0x01);
    const size_t wait = p.here();
    p.op({0xF0, 0x90, 0xFE, 2});  // ldh a,(0xFF90); cp 2
    p.c.jr(JR_C, wait);
    p.op({0xF3});  // di
    p.op({0x21, 0x00, 0x00, 0x39, 0x7C});  // ld hl,0; add hl,sp; ld a,h: the stack is where it was
    p.expect(0xCF, 1);
    p.op({0x7D});  // ld a,l
    p.expect(0xF0, 2);
    p.lcd_off();
    p.compare(TABLE, 0xFE00, 160, 3);
    p.jump(JP, PASS);

    p.vector(0x40, HANDLER);
    p.c.at = HANDLER;
    p.op({0xF5, 0x3E, 0xC1, 0xCD, 0x80, 0xFF});  // push af; ld a,0xC1; call 0xFF80
    p.op({0xF0, 0x90, 0x3C, 0xE0, 0x90, 0xF1, 0xD9});  // ldh a,(0xFF90); inc a; ldh (0xFF90),a; pop af; reti
    return p.done();
}

// A timer handler that re-enables interrupts at once and runs about 3000
// M-cycles is interrupted by LY=LYC and by VBlank. The timer is started with
// SET 2,(HL) on TAC (0 before), which must leave TAC = 4 reading 0xFC.
std::vector<uint8_t> nested_interrupts() {
    Program p("NESTEDINT");
    constexpr uint16_t TIMER = 0x1000, STAT_HANDLER = 0x1100, VBLANK = 0x1200;
    constexpr uint8_t INSIDE = 0x90, SEEN = 0x91, DONE = 0x92;
    p.op({0xAF, 0xE0, INSIDE, 0xE0, SEEN, 0xE0, DONE, 0xE0, TAC});  // xor a; clear the flags; ldh (TAC),a
    p.set(LYC, 138);
    p.set(STAT, 0x40);  // LY=LYC interrupt
    p.set(TMA, 0x00);
    p.wait_line(132);
    p.wait_line(133);
    p.set(TIMA, 0xFF);
    p.op({0x21, TAC, 0xFF, 0xCB, 0xD6, 0x7E});  // ld hl,TAC; set 2,(hl); ld a,(hl)
    p.expect(0xFC, 1);
    p.enable_interrupts(0x07);
    const size_t wait = p.here();
    p.op({0xF0, DONE, 0xB7});  // ldh a,(DONE); or a
    p.c.jr(JR_Z, wait);
    p.op({0xF3});  // di
    p.get(SEEN);
    p.expect(0x03, 2);
    p.jump(JP, PASS);

    p.vector(0x50, TIMER);
    p.c.at = TIMER;
    p.op({0xFB, 0xF5, 0xC5});  // ei; push af; push bc
    p.set(TAC, 0x00);  // once is enough
    p.set(INSIDE, 1);
    p.bc(430);  // 430 loops of 7 M-cycles
    const size_t loop = p.here();
    p.op({0x0B, 0x78, 0xB1});  // dec bc; ld a,b; or c
    p.c.jr(JR_NZ, loop);
    p.op({0xAF, 0xE0, INSIDE});  // xor a; ldh (INSIDE),a
    p.set(DONE, 1);
    p.op({0xC1, 0xF1, 0xD9});  // pop bc; pop af; reti

    // Each notes that it ran inside the timer handler: bit 0 LY=LYC, bit 1 VBlank.
    auto note = [&p](uint16_t at, uint8_t bit) {
        p.c.at = at;
        p.op({0xF5, 0xF0, INSIDE, 0xB7});  // push af; ldh a,(INSIDE); or a
        const size_t outside = p.jr_ahead(JR_Z);
        p.op({0xF0, SEEN, 0xF6, bit, 0xE0, SEEN});  // ldh a,(SEEN); or bit; ldh (SEEN),a
        p.land(outside);
        p.op({0xF1, 0xD9});  // pop af; reti
    };
    p.vector(0x48, STAT_HANDLER);
    note(STAT_HANDLER, 0x01);
    p.vector(0x40, VBLANK);
    note(VBLANK, 0x02);
    return p.done();
}

// The game's joypad read: directions selected and read, buttons selected and
// read several times, both deselected. Right and A are held from frame 5
// (`--input 5:RA:100`); the read must give 0x11 (directions high).
std::vector<uint8_t> joypad_read() {
    Program p("JOYPAD");
    constexpr uint16_t READ = 0x1000;
    p.poll(0, 1, [&p] {
        p.call(READ);
        p.op({0xB7});  // or a
    });
    p.call(READ);
    p.expect(0x11, 2);
    p.jump(JP, PASS);

    // A = directions in the high nibble, buttons in the low, 1 = held.
    p.c.at = READ;
    p.set(P1, 0x20);
    p.op({0xF0, P1, 0xF0, P1, 0x2F, 0xE6, 0x0F, 0xCB, 0x37, 0x47});  // ldh a,(P1) x2; cpl; and 15; swap a; ld b,a
    p.set(P1, 0x10);
    p.op({0xF0, P1, 0xF0, P1, 0xF0, P1, 0xF0, P1, 0xF0, P1, 0xF0, P1});  // ldh a,(P1) x6
    p.op({0x2F, 0xE6, 0x0F, 0xB0, 0x47});  // cpl; and 15; or b; ld b,a
    p.set(P1, 0x30);
    p.op({0x78, 0xC9});  // ld a,b; ret
    return p.done();
}

// The soft reset: A+B+Select+Start held together start the program again.
// A+B+Start without Select (from frame 5) must not; all four (from frame 60)
// must, and only once the program has counted 55 frames.
std::vector<uint8_t> soft_reset() {
    Program p("SOFTRESET");
    constexpr uint8_t STARTS = 0x80, FRAMES = 0x81;
    p.op({0xF0, STARTS, 0x3C, 0xE0, STARTS, 0xFE, 2});  // ldh a,(STARTS); inc a; ldh (STARTS),a; cp 2
    const size_t first = p.jr_ahead(JR_NZ);
    p.get(FRAMES);
    p.op({0xFE, 55});  // cp 55
    p.op({0x30, 0x05, 0x3E, 1, JP, uint8_t(FAIL), uint8_t(FAIL >> 8)});  // jr nc,+5: late enough
    p.jump(JP, PASS);
    p.land(first);
    p.op({0xAF, 0xE0, FRAMES});  // xor a; ldh (FRAMES),a
    const size_t frame = p.here();
    p.wait_line(143);
    p.wait_line(144);
    p.op({0xF0, FRAMES, 0x3C, 0xE0, FRAMES, 0xFE, 200});  // count the frame; cp 200
    p.op({0x38, 0x05, 0x3E, 2, JP, uint8_t(FAIL), uint8_t(FAIL >> 8)});  // jr c,+5: no reset within 200 frames
    p.set(P1, 0x10);  // the buttons
    p.op({0xF0, P1, 0xF0, P1, 0xF0, P1, 0xF0, P1, 0x2F, 0xE6, 0x0F, 0x47});  // ldh a,(P1) x4; cpl; and 15; ld b,a
    p.set(P1, 0x30);
    p.op({0x78, 0xFE, 0x0F});  // ld a,b; cp 15
    p.c.jr(JR_NZ, frame);
    p.jump(JP, MAIN);
    return p.done();
}

// A spin on DIV after resetting it ends once it ticks, 256 cycles later:
// between 7 and 11 turns of the 7 M-cycle loop.
std::vector<uint8_t> div_spin() {
    Program p("DIVSPIN");
    p.op({0x06, 0x00, 0xE0, DIV});  // ld b,0; ldh (DIV),a
    const size_t spin = p.here();
    p.op({0x04, 0xF0, DIV, 0xB7});  // inc b; ldh a,(DIV); or a
    p.c.jr(JR_Z, spin);
    p.op({0x78});  // ld a,b
    p.expect_range(7, 11, 1);
    p.jump(JP, PASS);
    return p.done();
}

// The game's MBC5 writes: ROM bank at 0x2222 and 0x2000 (bank 0 selectable),
// RAM enabled with 0x0A and disabled with 0x00 at 0x1111, and a stray 0 at
// 0x00C2 while RAM is off, which changes nothing.
std::vector<uint8_t> mbc5_writes() {
    Program p("MBC5WRITES", 0x20000, 0x1A, 0x02);  // MBC5 with RAM, 8 banks, 8 KiB
    for (size_t bank = 0; bank < 8; ++bank) p.rom[bank * 0x4000 + 0x3000] = uint8_t(0xB0 + bank);
    auto expect_bank = [&p](uint8_t bank, uint8_t code) {
        p.load(0x7000);
        p.expect(uint8_t(0xB0 + bank), code);
    };
    p.op({0x3E, 5, 0xEA, 0x22, 0x22});  // ld a,5; ld (0x2222),a
    expect_bank(5, 1);
    p.op({0xAF, 0xEA, 0x00, 0x20});  // xor a; ld (0x2000),a
    expect_bank(0, 2);
    p.op({0x3E, 3, 0xEA, 0x00, 0x20});  // ld a,3; ld (0x2000),a
    expect_bank(3, 3);
    p.op({0x3E, 0x0A, 0xEA, 0x11, 0x11});  // ld a,0x0A; ld (0x1111),a
    p.op({0x3E, 0x5A, 0xEA, 0x00, 0xA0});  // ld a,0x5A; ld (0xA000),a
    p.load(0xA000);
    p.expect(0x5A, 4);
    p.op({0xAF, 0xEA, 0x11, 0x11});  // xor a; ld (0x1111),a
    p.load(0xA000);
    p.expect(0xFF, 5);
    p.op({0xAF, 0xEA, 0xC2, 0x00});  // xor a; ld (0x00C2),a
    expect_bank(3, 6);
    p.load(0xA000);
    p.expect(0xFF, 7);
    p.op({0x3E, 0x0A, 0xEA, 0x11, 0x11});  // ld a,0x0A; ld (0x1111),a
    p.load(0xA000);
    p.expect(0x5A, 8);
    p.jump(JP, PASS);
    return p.done();
}

// The LCD turned off only once LY >= 0x91, IF cleared with it: LY then reads
// 0, nothing is requested while it is off, and after it is on again VBlank
// comes back.
std::vector<uint8_t> lcd_off_in_vblank() {
    Program p("LCDOFF");
    p.op({0xAF, 0xEA, 0xFF, 0xFF});  // xor a; ld (IE),a
    p.wait_line_from(0x91);
    p.op({0xF0, LCDC, 0xE6, 0x7F, 0xE0, LCDC, 0xAF, 0xE0, IF});  // ldh a,(LCDC); and 0x7F; ldh (LCDC),a; xor a; ldh (IF),a
    p.get(LY);
    p.expect(0, 1);
    p.bc(3000);  // a frame's worth of M-cycles
    const size_t idle = p.here();
    p.op({0x0B, 0x78, 0xB1});
    p.c.jr(JR_NZ, idle);
    p.get(IF);
    p.expect(0xE0, 3);
    p.get(LY);
    p.expect(0, 4);
    p.set(LCDC, 0x91);
    p.wait_line(144);
    p.get(IF);
    p.op({0xE6, 0x01});
    p.expect(0x01, 5);
    p.jump(JP, PASS);
    return p.done();
}

// The game's LY=LYC interrupt, in single and then in double speed: LYC
// written equal to the current LY requests it at once (and a different
// value does not); LYC = 0 requests it once a frame; a handler that sets
// LYC = LY + 1 from line 1, wrapping after 0x8F, is called 143 times a frame.
std::vector<uint8_t> lyc_edges() {
    Program p("LYCEDGES");
    constexpr uint16_t HANDLER = 0x1000;
    constexpr uint8_t COUNT = 0x90, CHAIN = 0x91;
    p.op({0xAF, 0xEA, 0xFF, 0xFF});  // xor a; ld (IE),a
    // Counts from one VBlank start to the next into A.
    auto count_a_frame = [&p] {
        p.wait_line(144);
        p.op({0xAF, 0xE0, COUNT});  // xor a; ldh (COUNT),a
        p.wait_line(143);
        p.wait_line(144);
        p.get(COUNT);
    };
    auto checks = [&](uint8_t code) {
        p.op({0xF3});  // di
        p.set(STAT, 0x40);
        p.set(LYC, 0xFF);
        p.wait_line(50);
        p.op({0xAF, 0xE0, IF, 0x3E, 51, 0xE0, LYC});  // xor a; ldh (IF),a; ld a,51; ldh (LYC),a
        p.get(IF);
        p.op({0xE6, 0x02});  // and 2
        p.expect(0x00, code);
        p.op({0xF0, LY, 0xE0, LYC, 0xF0, IF, 0xE6, 0x02});  // ldh a,(LY); ldh (LYC),a; ldh a,(IF); and 2
        p.expect(0x02, uint8_t(code + 1));

        // Two frames with LYC and the handler's chain flag, each frame's
        // count checked against `per_frame`.
        auto count_frames = [&](uint8_t lyc, uint8_t chain, uint8_t per_frame, uint8_t fail) {
            p.set(LYC, lyc);
            p.set(CHAIN, chain);
            p.enable_interrupts(0x02);
            for (uint8_t frame = 0; frame < 2; ++frame) {
                count_a_frame();
                p.expect(per_frame, fail);
            }
            p.op({0xF3});  // di
        };
        count_frames(0, 0, 1, uint8_t(code + 2));
        count_frames(1, 1, 143, uint8_t(code + 3));
    };
    checks(1);
    // Double speed, as the game runs: KEY1 = 1, P1 = 0x30, STOP.
    p.set(KEY1, 0x01);
    p.set(P1, 0x30);
    p.op({0x10, 0x00});  // stop
    p.get(KEY1);
    p.op({0xE6, 0x80});  // and 0x80
    p.expect(0x80, 5);
    checks(6);
    p.jump(JP, PASS);

    p.vector(0x48, HANDLER);
    p.c.at = HANDLER;
    p.op({0xF5, 0xF0, COUNT, 0x3C, 0xE0, COUNT});  // push af; ldh a,(COUNT); inc a; ldh (COUNT),a
    p.op({0xF0, CHAIN, 0xB7});  // ldh a,(CHAIN); or a
    const size_t out = p.jr_ahead(JR_Z);
    p.op({0xF0, LY, 0x3C, 0xFE, 0x90, JR_C, 0x02, 0x3E, 0x01});  // ldh a,(LY); inc a; cp 0x90; jr c,+2; ld a,1
    p.op({0xE0, LYC});  // ldh (LYC),a
    p.land(out);
    p.op({0xF1, 0xD9});  // pop af; reti
    return p.done();
}

} // namespace

const std::vector<IdiomProgram>& idiom_programs() {
    static const std::vector<IdiomProgram> PROGRAMS = {
        {"speed_switch", speed_switch},       {"bank_registers", bank_registers},
        {"vram_dma", vram_dma},               {"serial_no_partner", serial_no_partner},
        {"oam_dma", oam_dma},                 {"nested_interrupts", nested_interrupts},
        {"joypad_read", joypad_read},         {"soft_reset", soft_reset},
        {"div_spin", div_spin},               {"mbc5_writes", mbc5_writes},
        {"lcd_off_in_vblank", lcd_off_in_vblank}, {"lyc_edges", lyc_edges},
    };
    return PROGRAMS;
}

std::vector<uint8_t> tile_priority_program() {
    Program p("PRIORITY");
    constexpr uint16_t PALETTES = 0x2000, TILES0 = 0x2100, TILES1 = 0x2200, OAM_TABLE = 0x2300;
    // Background palette 0: white, red, green, blue. Object palette 0:
    // (clear), black, yellow, magenta; palette 1: (clear), cyan, grey, red.
    const uint16_t COLOURS[12] = {0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x7FFF, 0x0000,
                                  0x03FF, 0x7C1F, 0x7FFF, 0x7FE0, 0x4210, 0x001F};
    for (int i = 0; i < 12; ++i) {
        p.rom[PALETTES + 2 * i] = uint8_t(COLOURS[i]);
        p.rom[PALETTES + 2 * i + 1] = uint8_t(COLOURS[i] >> 8);
    }
    // Bank 0: 1 left half colour 0, right half colour 3; 2 all colour 1;
    // 3, 4 and 5 all colour 2. Bank 1: 4 and 5 all colour 3.
    auto tile = [&p](uint16_t table, int number, uint8_t low, uint8_t high) {
        for (int row = 0; row < 8; ++row) {
            p.rom[table + number * 16 + row * 2] = low;
            p.rom[table + number * 16 + row * 2 + 1] = high;
        }
    };
    tile(TILES0, 1, 0x0F, 0x0F);
    tile(TILES0, 2, 0xFF, 0x00);
    for (int n = 3; n <= 5; ++n) tile(TILES0, n, 0x00, 0xFF);
    tile(TILES1, 4, 0xFF, 0xFF);
    tile(TILES1, 5, 0xFF, 0xFF);
    // 8x16 objects (Y, X, tile, attributes); the rest stay below the screen at Y = 0.
    const uint8_t OBJECTS[5][4] = {
        {16, 8, 3, 0x00},        // 0: at (0, 0), tiles 2 and 3, behind the tiles with priority
        {0, 0, 0, 0x00},         // 1: hidden
        {16, 48, 2, 0x00},       // 2: at (40, 0)
        {16, 44, 2, 0x01},       // 3: at (36, 0) under object 2, palette 1
        {16, 88, 4, 0x08},       // 4: at (80, 0), tiles 4 and 5 of bank 1
    };
    std::memcpy(&p.rom[OAM_TABLE], OBJECTS, sizeof OBJECTS);

    p.lcd_off();
    p.palette(BCPS, PALETTES, 8);
    p.palette(OCPS, PALETTES + 8, 16);
    p.set(VBK, 0);
    p.copy(TILES0, 0x8000, 96);
    p.op({0x3E, 1, 0xEA, 0x00, 0x98, 0xEA, 0x20, 0x98});  // tile 1 at map cells (0, 0) and (0, 1)
    p.set(VBK, 1);
    p.copy(TILES1, 0x8000, 96);
    p.op({0x3E, 0x80, 0xEA, 0x00, 0x98, 0xEA, 0x20, 0x98});  // their attributes: priority over objects
    p.set(VBK, 0);
    p.copy(OAM_TABLE, 0xFE00, 160);
    p.set(LCDC, 0x97);  // on; tiles at 0x8000; 8x16 objects on; background on
    p.op({0x18, 0xFE});  // jr $
    return p.done();
}

std::vector<uint8_t> pirate_window_program() {
    Program p("PIRATEWINDOW");
    constexpr uint16_t PALETTES = 0x2000, TILE = 0x2100, HANDLER = 0x3000;
    // Background palette 0 all white; palette 1 red, green, blue, black.
    p.colours(PALETTES, {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x0000});
    // Tile 1: row r all colour r & 3, so each window line names its row.
    for (int row = 0; row < 8; ++row) {
        p.rom[TILE + row * 2] = (row & 1) ? 0xFF : 0x00;
        p.rom[TILE + row * 2 + 1] = (row & 2) ? 0xFF : 0x00;
    }

    p.lcd_off();
    p.palette(BCPS, PALETTES, 16);
    p.set(VBK, 0);
    p.copy(TILE, 0x8010, 16);
    // Window map column 0 (the only one a 2-pixel window shows): tile 1 in
    // bank 0, palette 1 in bank 1.
    p.hl(0x9C00);
    p.op({0x11, 32, 0x00, 0x06, 32});  // ld de,32; ld b,32
    const size_t map = p.here();
    p.op({0x36, 0x01, 0x19, 0x05});  // ld (hl),1; add hl,de; dec b
    p.c.jr(JR_NZ, map);
    p.set(VBK, 1);
    p.hl(0x9C00);
    p.op({0x06, 32});
    const size_t attr = p.here();
    p.op({0x36, 0x01, 0x19, 0x05});  // ld (hl),1; add hl,de; dec b
    p.c.jr(JR_NZ, attr);
    p.set(VBK, 0);
    p.set(WX, 0xA5);
    p.set(WY, 8);
    p.set(LYC, 15);
    p.set(STAT, 0x40);
    p.vector(0x48, HANDLER);
    p.set(LCDC, 0xF1);  // on; window on with map 0x9C00; tiles at 0x8000; background on
    p.enable_interrupts(0x02);
    const size_t idle = p.here();
    p.op({0x76, 0x00});  // halt; nop
    p.c.jr(0x18, idle);

    // The LY = LYC handler, by line: 15 waits for HBlank and writes LCDC
    // again (the status-bar split); 64 closes the window without waiting;
    // 144 opens it again for the next frame.
    p.c.at = HANDLER;
    p.get(LY);
    p.op({0xFE, 15});  // cp 15
    const size_t not_split = p.jr_ahead(JR_NZ);
    const size_t hblank = p.here();
    p.op({0xF0, STAT, 0xE6, 0x03});  // ldh a,(STAT); and 3
    p.c.jr(JR_NZ, hblank);
    p.set(LCDC, 0xF1);
    p.set(LYC, 0x40);
    p.op({0xD9});  // reti
    p.land(not_split);
    p.op({0xFE, 0x40});  // cp 0x40
    const size_t not_close = p.jr_ahead(JR_NZ);
    p.op({0x3E, 0xC7, 0xE0, WY, 0xE0, WX});  // ld a,0xC7; ldh (WY),a; ldh (WX),a
    p.set(LYC, 144);
    p.op({0xD9});
    p.land(not_close);
    p.set(WX, 0xA5);
    p.set(WY, 8);
    p.set(LYC, 15);
    p.op({0xD9});
    return p.done();
}

std::vector<uint8_t> status_split_program(uint8_t split_line, bool objects_on_split_line, uint8_t second_split) {
    Program p("STATUSSPLIT");
    constexpr uint16_t PALETTES = 0x2000, TILES = 0x2100, OBJECTS = 0x2200;
    constexpr uint16_t LINE_HANDLER = 0x3000, VBLANK_HANDLER = 0x3100;
    p.colours(PALETTES, {0x7FFF, 0x001F, 0x03E0, 0x7C00});  // background palette 0: white, red, green, blue
    // Tiles 0x80, 0x81, 0x82 (at 0x8800 with signed numbers): all colour 1, 2, 3.
    for (int t = 0; t < 3; ++t)
        for (int row = 0; row < 8; ++row) {
            p.rom[TILES + t * 16 + row * 2] = ((t + 1) & 1) ? 0xFF : 0x00;
            p.rom[TILES + t * 16 + row * 2 + 1] = ((t + 1) & 2) ? 0xFF : 0x00;
        }
    // Ten transparent objects on the split line, spread across it.
    for (int i = 0; i < 10; ++i) {
        p.rom[OBJECTS + i * 4] = objects_on_split_line ? uint8_t(split_line + 16) : 0;
        p.rom[OBJECTS + i * 4 + 1] = uint8_t(12 + i * 15);
    }

    p.lcd_off();
    p.palette(BCPS, PALETTES, 8);
    p.set(VBK, 0);
    p.copy(TILES, 0x8800, 48);
    p.copy(OBJECTS, 0xFE00, 160);  // the other 30 objects at Y = 0, hidden
    p.copy(OBJECTS + 0x100, 0x8000, 32);  // object tiles 0 and 1 (8x16): clear
    // Window map (the status rows): tile 0x80. Background map: map rows
    // alternate tiles 0x81 and 0x82, so a scroll shows in the rows.
    p.hl(0x9C00);
    p.bc(0x400);
    const size_t window_map = p.here();
    p.op({0x3E, 0x80, 0x22, 0x0B, 0x78, 0xB1});  // ld a,0x80; ld (hl+),a; dec bc; ld a,b; or c
    p.c.jr(JR_NZ, window_map);
    p.hl(0x9800);
    p.bc(0x400);
    const size_t bg_map = p.here();
    p.op({0x7D, 0xE6, 0x20, 0xCB, 0x37, 0xCB, 0x3F});  // ld a,l; and 0x20; swap a; srl a: 1 on odd map rows
    p.op({0xC6, 0x81, 0x22, 0x0B, 0x78, 0xB1});  // add a,0x81; ld (hl+),a; dec bc; ld a,b; or c
    p.c.jr(JR_NZ, bg_map);
    p.vector(0x40, VBLANK_HANDLER);
    p.vector(0x48, LINE_HANDLER);
    p.set(STAT, 0x40);
    auto frame_start = [&p, split_line] {
        p.set(LCDC, 0xEF);
        p.set(SCY, 0);
        p.set(WY, 0);
        p.set(WX, 7);
        p.set(LYC, split_line);
    };
    frame_start();
    p.enable_interrupts(0x03);
    const size_t idle = p.here();
    p.op({0x76, 0x00});  // halt; nop
    p.c.jr(0x18, idle);

    // At the split line: wait for its HBlank, then switch map, tile data and
    // scroll and move the window away (or, before a second split, to the
    // right half). At the second split: wait for HBlank again and switch the
    // window's map.
    p.c.at = LINE_HANDLER;
    p.op({0xF5});  // push af
    size_t to_second = 0;
    if (second_split) {
        p.op({0xF0, LY, 0xFE, second_split});  // ldh a,(LY); cp second_split
        to_second = p.jr_ahead(JR_Z);
    }
    auto wait_hblank = [&p] {
        const size_t hblank = p.here();
        p.op({0xF0, STAT, 0xE6, 0x03});  // ldh a,(STAT); and 3
        p.c.jr(JR_NZ, hblank);
    };
    wait_hblank();
    p.set(LCDC, 0xE7);
    p.set(SCY, 4);
    p.set(SCX, 0);
    if (second_split) {
        p.set(WX, 0x57);
        p.set(LYC, second_split);
    } else {
        p.op({0x3E, 0xC7, 0xE0, WY, 0xE0, WX, 0xE0, LYC});  // ld a,0xC7; ldh (WY),a; ldh (WX),a; ldh (LYC),a
    }
    p.op({0xF1, 0xD9});  // pop af; reti
    if (second_split) {
        p.land(to_second);
        wait_hblank();
        p.set(LCDC, 0xA7);
        p.set(LYC, 0xC7);
        p.op({0xF1, 0xD9});  // pop af; reti
    }
    // VBlank: the status rows again from the next frame's top.
    p.c.at = VBLANK_HANDLER;
    p.op({0xF5});  // push af
    frame_start();
    p.op({0xF1, 0xD9});  // pop af; reti
    return p.done();
}

std::vector<uint8_t> scroll_table_program(Scroll scroll, uint8_t delay_nops, bool busy_main) {
    Program p("SCROLLTABLE");
    constexpr uint16_t PALETTES = 0x2000, TILES = 0x2100, TABLE = 0x2200, HANDLER = 0x3000, BUSY = 0x3100;
    p.colours(PALETTES, {0x7FFF, 0x001F, 0x03E0, 0x7C00});  // background palette 0: white, red, green, blue
    // Tiles 1-3: all colour 1, 2, 3 (tile 0 stays colour 0).
    for (int t = 1; t <= 3; ++t)
        for (int row = 0; row < 8; ++row) {
            p.rom[TILES + t * 16 + row * 2] = (t & 1) ? 0xFF : 0x00;
            p.rom[TILES + t * 16 + row * 2 + 1] = (t & 2) ? 0xFF : 0x00;
        }
    // The value for line L: a whole number of tiles, each line one more.
    for (int line = 0; line < 256; ++line) p.rom[TABLE + line] = uint8_t(8 * (line & 3));

    // Double speed, as the game runs: KEY1 = 1, then STOP.
    p.op({0xAF, 0xE0, IF, 0xEA, 0xFF, 0xFF});  // xor a; ldh (IF),a; ld (IE),a
    p.set(KEY1, 1);
    p.set(P1, 0x30);
    p.op({0x10, 0x00});  // stop
    p.lcd_off();
    p.palette(BCPS, PALETTES, 8);
    p.set(VBK, 0);
    p.copy(TILES, 0x8000, 64);
    // Map cell (row r, column c) shows tile (r + c) & 3: the cell's address
    // is 0x9800 + 32 r + c, so that is (L >> 5) + L with L its low byte.
    p.hl(0x9800);
    p.bc(0x400);
    const size_t map = p.here();
    p.op({0x7D, 0xCB, 0x3F, 0xCB, 0x3F, 0xCB, 0x3F});  // ld a,l; srl a; srl a; srl a
    p.op({0xCB, 0x3F, 0xCB, 0x3F, 0x85, 0xE6, 0x03});  // srl a; srl a; add a,l; and 3
    p.op({0x22, 0x0B, 0x78, 0xB1});  // ld (hl+),a; dec bc; ld a,b; or c
    p.c.jr(JR_NZ, map);
    p.vector(0x48, HANDLER);
    p.set(SCX, 0);
    p.set(SCY, 0);
    p.set(LYC, 0);
    p.set(STAT, 0x40);
    p.set(LCDC, 0x91);  // on; tiles at 0x8000; background on
    p.enable_interrupts(0x02);
    const size_t idle = p.here();
    if (busy_main) {
        p.call(BUSY);                   // 6 M-cycles, then RET's 4
        p.op({0xC5, 0xC1, 0xE8, 0x00});  // push bc; pop bc; add sp,0
    } else {
        p.op({0x76, 0x00});  // halt; nop
    }
    p.c.jr(0x18, idle);
    p.c.at = BUSY;
    p.op({0xC9});  // ret

    // The scroll from the table for the line that raised the interrupt, then LYC
    // on to the next line (back to 0 after the last visible one).
    p.c.at = HANDLER;
    p.op({0xF5, 0xE5});  // push af; push hl
    for (int i = 0; i < delay_nops; ++i) p.op({0x00});
    p.get(LY);
    const uint8_t reg = scroll == Scroll::X ? SCX : SCY;
    p.op({0x6F, 0x26, uint8_t(TABLE >> 8), 0x7E, 0xE0, reg});  // ld l,a; ld h,TABLE>>8; ld a,(hl); ldh (reg),a
    p.op({0x7D, 0xFE, 143, 0x38, 0x02, 0x3E, 0xFF, 0x3C, 0xE0, LYC});  // ld a,l; cp 143; jr c,+2; ld a,0xFF; inc a; ldh (LYC),a
    p.op({0xE1, 0xF1, 0xD9});  // pop hl; pop af; reti
    return p.done();
}

std::vector<IdiomPicture> idiom_pictures() {
    std::vector<IdiomPicture> out = {
        {"tile_priority", tile_priority_program},
        {"pirate_window", pirate_window_program},
        {"status_split_15", [] { return status_split_program(15, false); }},
        {"status_split_15_objects", [] { return status_split_program(15, true); }},
        {"status_split_0", [] { return status_split_program(0, false); }},
        {"status_split_15_75", [] { return status_split_program(15, false, 0x75); }},
    };
    // Besides the tests' delays, two that put the write in the very M-cycle
    // in which the fetcher reads a tile number (of tiles 3 and 4), where
    // which of the two comes first decides the boundary.
    std::vector<uint8_t> delays(std::begin(SCROLL_TABLE_DELAYS), std::end(SCROLL_TABLE_DELAYS));
    delays.insert(delays.end(), {26, 30});
    for (Scroll scroll : {Scroll::X, Scroll::Y}) {
        const std::string name = scroll == Scroll::X ? "scroll_table_scx_" : "scroll_table_scy_";
        for (uint8_t delay : delays)
            out.push_back({name + std::to_string(delay), [=] { return scroll_table_program(scroll, delay, false); }});
        out.push_back({name + "32_busy", [=] { return scroll_table_program(scroll, 32, true); }});
    }
    return out;
}
