// Whole-machine programs that use the sound chip the way a music engine does:
// they write the registers, read them back and wait on them.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "audio/audio.h"
#include "core/vexl.h"
#include "tests/platform/rom_code.h"
#include "tests/support/test_machine.h"

namespace {

// A relative jump forward to a place marked later with land().
size_t jr_forward(Code& code, uint8_t opcode) {
    code.emit({opcode, 0});
    return code.at - 1;
}
void land(Code& code, size_t offset_byte) {
    code.rom.at(offset_byte) = uint8_t(int8_t(int(code.at) - int(offset_byte + 1)));
}

constexpr int LOADS = 100;
// High RAM the program reports in: loads done, and which wait ran too long
// (1: channel 3 never read as stopped, 2: its DAC never read as on).
constexpr uint16_t LOADS_DONE = 0xFF80, STUCK_WAIT = 0xFF81;

// A music engine's waveform loader, run from the timer interrupt with
// interrupts enabled again first (so the picture unit's VBlank interrupt can
// come in between): NR30 = 0, wait until NR52 shows channel 3 off, write the
// 16 wave bytes, NR30 = 0x80, wait until NR30 reads with its DAC bit set,
// then trigger with NR34 = 0x80 and no length. Each wait gives up after 256
// reads. Load n writes n, n + 0x11, n + 0x22, ...; after the 100th load the
// timer is stopped.
std::vector<uint8_t> wave_loader_rom() {
    std::vector<uint8_t> rom = make_rom();
    put_code(rom, 0x0100, {0x00, 0xC3, 0x50, 0x01});  // jp 0x0150
    put_code(rom, 0x0040, {0xD9});                    // VBlank: reti
    put_code(rom, 0x0050, {0xFB, 0xC3, 0x00, 0x02});  // timer: ei; jp 0x0200

    Code main{rom, 0x0150};
    main.emit({0xAF, 0xE0, 0x80, 0xE0, 0x81,  // loads done and stuck wait = 0
               0x3E, 0x80, 0xE0, 0x26,        // NR52: sound on
               0x3E, 0x20, 0xE0, 0x1C,        // NR32: full output level
               0x3E, 0x00, 0xE0, 0x1D,        // NR33
               0x3E, 0x80, 0xE0, 0x1A,        // NR30: DAC on
               0x3E, 0x86, 0xE0, 0x1E,        // NR34: play a low tone
               0x3E, 0x00, 0xE0, 0x06,        // TMA: an overflow every 256 ticks
               0x3E, 0x06, 0xE0, 0x07,        // TAC: on, a tick every 64 cycles
               0x3E, 0x05, 0xE0, 0xFF,        // IE: VBlank and timer
               0xFB});                        // ei
    const size_t idle = main.at;
    main.jr(JR, idle);

    Code load{rom, 0x0200};
    // Reads I/O register `reg` until BIT opcode `bit` finds what `done_jr`
    // jumps on; after 256 reads leaves with A = `stuck` (the jump returned).
    auto wait = [&load](uint8_t reg, uint8_t bit, uint8_t done_jr, uint8_t stuck) {
        load.emit({0x06, 0x00});  // ld b,0
        const size_t again = load.at;
        load.emit({0xF0, reg, 0xCB, bit});
        const size_t done = jr_forward(load, done_jr);
        load.emit({0x04});        // inc b
        load.jr(JR_NZ, again);
        load.emit({0x3E, stuck});
        const size_t gave_up = jr_forward(load, JR);
        land(load, done);
        return gave_up;
    };
    load.emit({0xF5, 0xC5, 0xE5,   // push af, bc, hl
               0xAF, 0xE0, 0x1A}); // NR30 = 0
    const size_t stuck_off = wait(0x26, 0x57, JR_Z, 1);  // NR52 bit 2: channel 3 on
    load.emit({0x21, 0x30, 0xFF,          // ld hl,0xFF30
               0xF0, 0x80,                // ldh a,(loads done)
               0x0E, 0x10});              // ld c,16
    const size_t copy = load.at;
    load.emit({0x22, 0xC6, 0x11, 0x0D});  // ld (hl+),a; add a,0x11; dec c
    load.jr(JR_NZ, copy);
    load.emit({0x3E, 0x80, 0xE0, 0x1A});  // NR30 = 0x80
    const size_t stuck_on = wait(0x1A, 0x7F, JR_NZ, 2);  // NR30 bit 7: the DAC
    load.emit({0x3E, 0x80, 0xE0, 0x1E,    // NR34 = 0x80: trigger, no length
               0xF0, 0x80, 0x3C, 0xE0, 0x80,  // one more load done
               0xFE, LOADS});             // cp 100
    const size_t more = jr_forward(load, JR_NZ);
    load.emit({0xAF, 0xE0, 0x07});        // TAC = 0: no more loads
    land(load, more);
    const size_t leave = load.at;
    load.emit({0xE1, 0xC1, 0xF1, 0xD9});  // pop hl, bc, af; reti
    land(load, stuck_off);
    land(load, stuck_on);
    load.emit({0xE0, 0x81, 0xAF, 0xE0, 0x07});  // note the stuck wait; TAC = 0
    load.jr(JR, leave);
    return rom;
}

TEST(AudioPrograms, WaveLoaderFromTheTimerInterruptNeverWaitsLong) {
    TestMachine m(wave_loader_rom());
    for (int frame = 0; frame < 60 && gb_peek8(m.ctx, LOADS_DONE) < LOADS && !gb_peek8(m.ctx, STUCK_WAIT); ++frame) {
        gb_run_frame(m.ctx);
        gb_reset_frame(m.ctx);
        m->yield_requested = 0;
    }
    ASSERT_EQ(gb_peek8(m.ctx, STUCK_WAIT), 0) << "1: NR52 kept channel 3 on, 2: NR30 kept its DAC bit clear";
    ASSERT_EQ(gb_peek8(m.ctx, LOADS_DONE), LOADS);
    // The last load's wave is in place and channel 3 plays it.
    gb_sync_devices(m.ctx);
    EXPECT_EQ(gb_peek8(m.ctx, 0xFF26) & 0x04, 0x04);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m->audio->wave_ram[i], uint8_t(LOADS - 1 + 0x11 * i)) << "wave byte " << i;
}

// The frame sequencer counts the cycles since the DIV bit that drives it last
// fell (bit 12 of the divider, bit 13 at double speed), whatever the program
// did to the divider, the speed or the sound chip's power.
TEST(AudioPrograms, FrameSequencerStaysInStepWithDiv) {
    const uint8_t DELAY[] = {0x06, 0x9B, 0x05, 0x20, 0xFD};           // ld b,155; dec b; jr nz
    const uint8_t POWER_CYCLE[] = {0xAF, 0xE0, 0x26, 0x3E, 0x80, 0xE0, 0x26};  // NR52 = 0, then 0x80
    const uint8_t DIV_WRITE[] = {0xE0, 0x04};
    const uint8_t SPEED_SWITCH[] = {0x3E, 0x01, 0xE0, 0x4D, 0x10, 0x00};  // KEY1 = 1; stop
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> steps;
    };
    auto bytes = [](const auto& code) { return std::vector<uint8_t>(std::begin(code), std::end(code)); };
    const Case cases[] = {
        {"from reset", {}},
        {"sound power-cycled", {bytes(DELAY), bytes(POWER_CYCLE)}},
        {"DIV written", {bytes(DELAY), bytes(DIV_WRITE)}},
        {"speed switched", {bytes(DELAY), bytes(SPEED_SWITCH)}},
        {"speed switched, DIV written, sound power-cycled",
         {bytes(SPEED_SWITCH), bytes(DELAY), bytes(DIV_WRITE), bytes(DELAY), bytes(POWER_CYCLE), bytes(DELAY)}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rom = make_rom();
        put_code(rom, 0x0100, {0x00, 0xC3, 0x50, 0x01});
        Code code{rom, 0x0150};
        for (const std::vector<uint8_t>& step : c.steps)
            for (uint8_t b : step) code.emit({b});
        const size_t idle = code.at;
        code.jr(JR, idle);
        TestMachine m(rom);
        for (int frame = 0; frame < 3; ++frame) {
            gb_run_frame(m.ctx);
            gb_reset_frame(m.ctx);
            m->yield_requested = 0;
        }
        gb_sync_devices(m.ctx);
        const bool double_speed = m->io[IO_KEY1] & 0x80;
        EXPECT_EQ(m->audio->frame_seq_cycles, uint32_t(m->div_counter >> (double_speed ? 1 : 0)) % 8192u) << c.name;
    }
}

}  // namespace
