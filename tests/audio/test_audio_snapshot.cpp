// The 168-byte snapshot image of the sound chip.
#include <gtest/gtest.h>

#include <cstring>

#include "test_audio_fixture.h"

namespace {

// Every channel busy: sweep, envelopes, wave and noise, with lengths running.
void start_busy_song(AudioRig& rig) {
    // NR50 0x77 sets both output volumes to 7 and NR51 0xFF sends all four channels to both sides,
    // so each channel reaches the left stream that the restore test counts as sound.
    rig.write(0xFF24, 0x77);
    rig.write(0xFF25, 0xFF);
    rig.write(0xFF10, 0x2A);  // slow sweep downwards
    rig.write(0xFF11, 0x90);
    rig.write(0xFF12, 0xA3);
    rig.write(0xFF13, 0x40);
    // Trigger with frequency high bits 5 and low byte 0x40, so frequency 0x540; length is not
    // enabled here.
    rig.write(0xFF14, 0x85);
    rig.write(0xFF16, 0xC8);
    rig.write(0xFF17, 0x39);
    rig.write(0xFF18, 0x10);
    // Trigger with length enabled, so channel 2's counter keeps running across the snapshot.
    rig.write(0xFF19, 0xC6);
    // The byte cast keeps only the low 8 bits of i * 37 + 11, giving varied wave samples (11, 48,
    // 85, ...).
    for (uint16_t i = 0; i < 16; ++i) rig.write(uint16_t(0xFF30 + i), uint8_t(i * 37 + 11));
    rig.write(0xFF1A, 0x80);
    rig.write(0xFF1B, 0x20);
    rig.write(0xFF1C, 0x40);
    rig.write(0xFF1D, 0x80);
    rig.write(0xFF1E, 0xC7);
    rig.write(0xFF21, 0xF2);
    rig.write(0xFF22, 0x2B);
    rig.write(0xFF23, 0x80);
}

TEST(AudioSnapshot, RestoredChipProducesTheSameSamples) {
    AudioRig original;
    start_busy_song(original);
    // An odd cycle count leaves timers, sequencer and sample accumulator part-way through their
    // periods when the image is taken.
    original.run(123457, 4);

    uint8_t image[168];
    ASSERT_EQ(gb_audio_snapshot_size(), sizeof image);
    ASSERT_EQ(gb_audio_snapshot_write(original.chip(), image, sizeof image), 1);
    AudioRig copy;
    ASSERT_EQ(gb_audio_snapshot_read(copy.chip(), image, sizeof image), 1);
    // A byte-for-byte match of the whole GBAudio shows that the 168-byte image restores every
    // field.
    EXPECT_EQ(std::memcmp(copy.chip(), original.chip(), sizeof(GBAudio)), 0);

    // Cleared so that both streams cover only the 400000 cycles after the snapshot.
    original.samples.clear();
    original.run(400000, 4);
    copy.run(400000, 4);
    ASSERT_EQ(copy.samples.size(), original.samples.size());
    EXPECT_TRUE(copy.samples == original.samples);
    // The stream must actually carry sound for the comparison to mean anything.
    size_t loud = 0;
    // Counts non-zero left samples; more than a quarter of the stream must be non-zero.
    for (const StereoSample& s : original.samples) loud += s.left != 0;
    EXPECT_GT(loud, original.samples.size() / 4);
}

// Images saved before channel 3 kept the period its timer was loaded with
// hold 0 there: the channel goes on with the frequency registers' period.
TEST(AudioSnapshot, ImageWithoutTheWavePeriodStepsAtTheRegisterPeriod) {
    AudioRig rig;
    rig.write(0xFF1A, 0x80);
    rig.write(0xFF1D, 0xF0);  // 32 cycles per step
    rig.write(0xFF1E, 0x87);
    rig.run(1000, 4);
    uint8_t image[168];
    ASSERT_EQ(gb_audio_snapshot_write(rig.chip(), image, sizeof image), 1);
    // Clearing the wave period and timer builds an image like those saved before the period was
    // kept.
    std::memset(image + offsetof(GBAudio, ch3_period), 0, sizeof(uint16_t));
    std::memset(image + offsetof(GBAudio, ch3_freq_timer), 0, sizeof(uint32_t));
    image[offsetof(GBAudio, ch3_position)] = 5;
    ASSERT_EQ(gb_audio_snapshot_read(rig.chip(), image, sizeof image), 1);
    // 127 cycles at 32 cycles per step must give exactly three steps from position 5, and the
    // period must be rebuilt as 32 from the registers.
    rig.run(32 * 3 + 31, 1);
    EXPECT_EQ(rig.settled()->ch3_position, 8);
    EXPECT_EQ(rig.chip()->ch3_period, 32);
}

TEST(AudioSnapshot, RefusesBadArgumentsWithoutCopying) {
    AudioRig rig;
    // One byte larger than the image and filled with 0xAB, so any write by a refused call shows
    // up.
    uint8_t image[169];
    std::memset(image, 0xAB, sizeof image);
    // Sizes 167 and 169 are both refused: only exactly 168 is accepted.
    EXPECT_EQ(gb_audio_snapshot_write(rig.chip(), image, 167), 0);
    EXPECT_EQ(gb_audio_snapshot_write(rig.chip(), image, 169), 0);
    EXPECT_EQ(gb_audio_snapshot_write(nullptr, image, 168), 0);
    EXPECT_EQ(gb_audio_snapshot_write(rig.chip(), nullptr, 168), 0);
    for (uint8_t b : image) ASSERT_EQ(b, 0xAB);

    GBAudio before;
    std::memcpy(&before, rig.chip(), sizeof before);
    EXPECT_EQ(gb_audio_snapshot_read(rig.chip(), image, 167), 0);
    EXPECT_EQ(gb_audio_snapshot_read(rig.chip(), image, 169), 0);
    EXPECT_EQ(gb_audio_snapshot_read(rig.chip(), nullptr, 168), 0);
    EXPECT_EQ(gb_audio_snapshot_read(nullptr, image, 168), 0);
    EXPECT_EQ(std::memcmp(&before, rig.chip(), sizeof before), 0);
}

TEST(AudioSnapshot, ReservedBytesTravelUnchanged) {
    AudioRig rig;
    uint8_t image[168];
    ASSERT_EQ(gb_audio_snapshot_write(rig.chip(), image, sizeof image), 1);
    // Setting reserved bytes to marker values checks that a read followed by a write gives them
    // back unchanged.
    image[offsetof(GBAudio, reserved7)] = 0x5A;
    image[151] = 0xC3;
    ASSERT_EQ(gb_audio_snapshot_read(rig.chip(), image, sizeof image), 1);
    uint8_t again[168];
    ASSERT_EQ(gb_audio_snapshot_write(rig.chip(), again, sizeof again), 1);
    EXPECT_EQ(std::memcmp(image, again, sizeof image), 0);
}

TEST(AudioSnapshot, HostileImageStaysInsideTablesAndFullScale) {
    // A snapshot file is untrusted: out-of-range positions, volumes and timers
    // must neither index outside the chip's tables nor stall the machine.
    for (uint8_t fill : {0xFF, 0x7F, 0x80}) {
        AudioRig rig;
        uint8_t image[168];
        // One fill value for the whole image puts every field, counters and tables positions
        // included, at an extreme.
        std::memset(image, fill, sizeof image);
        ASSERT_EQ(gb_audio_snapshot_read(rig.chip(), image, sizeof image), 1);
        rig.run(200000, 4);
        // Only a fill with bit 7 set powers the chip; 200000 cycles at 95 cycles per sample give
        // 2105 samples, so the sample rate must come out as 95 even when the image holds a
        // different value.
        size_t expected = (fill & 0x80) ? 200000u / 95 : 0;  // NR52 bit 7 is power
        EXPECT_EQ(rig.samples.size(), expected) << int(fill);
        for (const StereoSample& s : rig.samples) {
            // Both sides must stay between 0 and 30720, the range this test treats as full scale.
            ASSERT_GE(s.left, 0);
            ASSERT_LE(s.left, 30720);
            ASSERT_GE(s.right, 0);
            ASSERT_LE(s.right, 30720);
        }
        // Reading every register of the restored chip must not index outside any table.
        for (uint16_t a = 0xFF10; a <= 0xFF3F; ++a) rig.read(a);
    }
}

}  // namespace
