// Register reads, NR52, power control and wave RAM access.
#include <gtest/gtest.h>

#include <cstring>

#include "test_audio_fixture.h"

namespace {

struct ReadCase {
    uint16_t address;
    uint8_t after_reset;
    uint8_t after_zero;   // read back after writing 0x00
    uint8_t after_ones;   // read back after writing 0xFF
};

// Write-only and unused bits read as 1.
constexpr ReadCase READ_CASES[] = {
    {0xFF10, 0x80, 0x80, 0xFF}, {0xFF11, 0xBF, 0x3F, 0xFF}, {0xFF12, 0xF3, 0x00, 0xFF},
    {0xFF13, 0xFF, 0xFF, 0xFF}, {0xFF14, 0xBF, 0xBF, 0xFF}, {0xFF15, 0xFF, 0xFF, 0xFF},
    {0xFF16, 0x3F, 0x3F, 0xFF}, {0xFF17, 0x00, 0x00, 0xFF}, {0xFF18, 0xFF, 0xFF, 0xFF},
    {0xFF19, 0xBF, 0xBF, 0xFF}, {0xFF1A, 0x7F, 0x7F, 0xFF}, {0xFF1B, 0xFF, 0xFF, 0xFF},
    {0xFF1C, 0x9F, 0x9F, 0xFF}, {0xFF1D, 0xFF, 0xFF, 0xFF}, {0xFF1E, 0xBF, 0xBF, 0xFF},
    {0xFF1F, 0xFF, 0xFF, 0xFF}, {0xFF20, 0xFF, 0xFF, 0xFF}, {0xFF21, 0x00, 0x00, 0xFF},
    {0xFF22, 0x00, 0x00, 0xFF}, {0xFF23, 0xBF, 0xBF, 0xFF}, {0xFF24, 0x77, 0x00, 0xFF},
    {0xFF25, 0xF3, 0x00, 0xFF}, {0xFF27, 0xFF, 0xFF, 0xFF}, {0xFF2F, 0xFF, 0xFF, 0xFF},
};

TEST(AudioRegisters, ReadMasksAfterResetAndWrites) {
    for (uint8_t fill : {0x00, 0xFF}) {
        AudioRig rig;
        for (const ReadCase& c : READ_CASES)
            EXPECT_EQ(rig.read(c.address), c.after_reset) << std::hex << c.address;
        for (const ReadCase& c : READ_CASES) rig.write(c.address, fill);
        for (const ReadCase& c : READ_CASES)
            EXPECT_EQ(rig.read(c.address), fill ? c.after_ones : c.after_zero)
                << std::hex << c.address << " after writing " << int(fill);
    }
}

TEST(AudioRegisters, DutyBitsReadBackWithLengthHidden) {
    AudioRig rig;
    rig.write(0xFF11, 0x81);  // 50 % duty, length load 1
    rig.write(0xFF16, 0x40);
    EXPECT_EQ(rig.read(0xFF11), 0xBF);
    EXPECT_EQ(rig.read(0xFF16), 0x7F);
    rig.write(0xFF14, 0x40);  // length enable is the only readable bit
    EXPECT_EQ(rig.read(0xFF14), 0xFF);
    rig.write(0xFF1C, 0x40);
    EXPECT_EQ(rig.read(0xFF1C), 0xDF);
}

TEST(AudioRegisters, AddressesOutsideTheChipReadFF) {
    AudioRig rig;
    EXPECT_EQ(rig.read(0xFF0F), 0xFF);
    EXPECT_EQ(rig.read(0xFF40), 0xFF);
    GBContext bare{};
    EXPECT_EQ(gb_audio_read(&bare, 0xFF24), 0xFF);
    EXPECT_EQ(gb_audio_read(nullptr, 0xFF24), 0xFF);
    gb_audio_write(&bare, 0xFF24, 0x00);   // no chip: nothing to do, nothing to crash
    gb_audio_step(&bare, 1000);
}

TEST(AudioRegisters, Nr52ShowsPowerAndEachEnabledChannel) {
    AudioRig rig;
    EXPECT_EQ(rig.read(0xFF26), 0xF1);  // powered, the start-up chime's channel 1 still on
    rig.write(0xFF26, 0x8F);            // the channel bits are read-only
    EXPECT_EQ(rig.read(0xFF26), 0xF1);
    rig.write(0xFF12, 0x00);            // its DAC off stops it
    EXPECT_EQ(rig.read(0xFF26), 0xF0);

    rig.write(0xFF12, 0xF0);
    rig.write(0xFF14, 0x80);
    EXPECT_EQ(rig.read(0xFF26), 0xF1);
    rig.write(0xFF17, 0xF0);
    rig.write(0xFF19, 0x80);
    EXPECT_EQ(rig.read(0xFF26), 0xF3);
    rig.write(0xFF1A, 0x80);
    rig.write(0xFF1E, 0x80);
    EXPECT_EQ(rig.read(0xFF26), 0xF7);
    rig.write(0xFF21, 0xF0);
    rig.write(0xFF23, 0x80);
    EXPECT_EQ(rig.read(0xFF26), 0xFF);

    // Switching a DAC off stops its channel at once.
    rig.write(0xFF17, 0x07);
    EXPECT_EQ(rig.read(0xFF26), 0xFD);
    rig.write(0xFF1A, 0x00);
    EXPECT_EQ(rig.read(0xFF26), 0xF9);
}

TEST(AudioRegisters, PowerOffClearsRegistersAndChannelsButKeepsTheSequencerAndWaveRam) {
    AudioRig rig;
    for (uint16_t a = 0xFF30; a <= 0xFF3F; ++a) rig.write(a, 0xA5);
    rig.write(0xFF12, 0xF0);
    rig.write(0xFF14, 0xC0);
    rig.write(0xFF21, 0xF0);
    rig.write(0xFF23, 0x80);
    rig.run(3 * 8192 + 50);
    uint32_t sequencer_cycles = rig.chip()->frame_seq_cycles;
    int32_t sequencer_step = rig.chip()->frame_seq_step;
    uint32_t sample_cycles = rig.chip()->sample_cycles;

    rig.write(0xFF26, 0x00);

    EXPECT_EQ(rig.read(0xFF26), 0x70);
    EXPECT_EQ(rig.read(0xFF10), 0x80);
    EXPECT_EQ(rig.read(0xFF11), 0x3F);
    EXPECT_EQ(rig.read(0xFF30), 0xA5);  // the wave RAM is not a register
    EXPECT_EQ(rig.read(0xFF1A), 0x7F);
    EXPECT_EQ(rig.read(0xFF24), 0x00);
    const uint8_t* image = reinterpret_cast<const uint8_t*>(rig.chip());
    const size_t wave = offsetof(GBAudio, wave_ram);
    for (size_t i = 0; i < offsetof(GBAudio, nr52); ++i)
        EXPECT_EQ(image[i], i >= wave && i < wave + 16 ? 0xA5 : 0) << "byte " << i;
    EXPECT_EQ(rig.chip()->frame_seq_cycles, sequencer_cycles);
    EXPECT_EQ(rig.chip()->frame_seq_step, sequencer_step);
    EXPECT_EQ(rig.chip()->sample_cycles, sample_cycles);
    EXPECT_EQ(rig.chip()->cycles_per_sample, 95u);
}

TEST(AudioRegisters, PoweredOffChipIgnoresWritesAndHoldsStill) {
    AudioRig rig;
    rig.write(0xFF26, 0x00);
    rig.write(0xFF24, 0x55);
    rig.write(0xFF12, 0xF0);
    rig.write(0xFF14, 0x80);
    rig.write(0xFF3A, 0x5C);  // wave RAM stays writable
    EXPECT_EQ(rig.read(0xFF24), 0x00);
    EXPECT_EQ(rig.read(0xFF12), 0x00);
    EXPECT_EQ(rig.read(0xFF26), 0x70);
    EXPECT_EQ(rig.read(0xFF3A), 0x5C);

    uint32_t sequencer_cycles = rig.chip()->frame_seq_cycles;
    rig.run(100000);
    EXPECT_TRUE(rig.samples.empty());
    EXPECT_EQ(rig.chip()->frame_seq_cycles, sequencer_cycles);

    // Powering on again changes nothing else but accepts writes.
    rig.write(0xFF26, 0x80);
    EXPECT_EQ(rig.read(0xFF26), 0xF0);
    EXPECT_EQ(rig.read(0xFF24), 0x00);
    EXPECT_EQ(rig.read(0xFF3A), 0x5C);
    rig.write(0xFF24, 0x55);
    EXPECT_EQ(rig.read(0xFF24), 0x55);
}

TEST(AudioRegisters, WaveRamFollowsChannel3WhilePlaying) {
    AudioRig rig;
    for (uint16_t i = 0; i < 16; ++i) rig.write(uint16_t(0xFF30 + i), uint8_t(i * 0x11));
    EXPECT_EQ(rig.read(0xFF35), 0x55);

    // Frequency 2047: one sample step every 2 cycles, the first one the
    // start-up delay later.
    rig.write(0xFF1A, 0x80);
    rig.write(0xFF1D, 0xFF);
    rig.write(0xFF1E, 0x87);
    rig.run(GB_AUDIO_WAVE_TRIGGER_DELAY + 2 * 13, 2);  // sample position 13 sits in byte 6
    ASSERT_EQ(rig.settled()->ch3_position, 13);
    for (uint16_t a : {0xFF30, 0xFF36, 0xFF3F}) EXPECT_EQ(rig.read(a), 0x66) << std::hex << a;

    rig.write(0xFF31, 0x00);  // writes land in the byte being read
    rig.write(0xFF30, 0xEE);
    rig.write(0xFF1A, 0x00);  // stop the channel: normal access again
    EXPECT_EQ(rig.read(0xFF36), 0xEE);
    EXPECT_EQ(rig.read(0xFF31), 0x11);
    EXPECT_EQ(rig.read(0xFF30), 0x00);
    EXPECT_EQ(rig.read(0xFF3F), 0xFF);
    rig.write(0xFF36, 0x12);
    EXPECT_EQ(rig.read(0xFF36), 0x12);
}

}  // namespace
