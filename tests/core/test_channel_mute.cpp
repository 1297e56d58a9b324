// The front end's channel items: a muted channel is left out of the mix the
// chip hands over, while the chip itself, its registers and a save state
// taken meanwhile stay exactly as without the mute.
#include "test_snapshot_fixture.h"

#include <algorithm>

namespace {

using namespace snapshot_test;

struct Outcome {
    std::vector<int16_t> sound;
    std::vector<uint8_t> image;
    std::vector<uint8_t> registers;  // 0xFF10-0xFF3F as the program reads them
};

// The snapshot program (pulse channel 2 and the noise channel, both sides)
// for 30 frames with `muted` channels left out of the mix.
Outcome run_program(uint8_t muted) {
    GBPlatformCallbacks callbacks = sample_callbacks();
    const std::vector<uint8_t> rom = program_rom();
    TestMachine machine{rom, &callbacks};
    machine->audio_muted_channels = muted;
    g_samples.clear();
    run_frames(machine.ctx, 30);
    Outcome run{g_samples, machine_image(machine.ctx), {}};
    for (uint16_t address = 0xFF10; address < 0xFF40; ++address) run.registers.push_back(gb_read8(machine.ctx, address));
    return run;
}

bool silent(const std::vector<int16_t>& sound) {
    return std::all_of(sound.begin(), sound.end(), [](int16_t s) { return s == 0; });
}

TEST(ChannelMute, MutedChannelsLeaveTheMixButNotTheChipOrItsSaveState) {
    const Outcome normal = run_program(0);
    ASSERT_FALSE(silent(normal.sound));
    struct Case {
        uint8_t muted;
        bool silent;
    };
    // Channel 2 alone leaves the noise; channels 2 and 4, the only two
    // playing, leave silence; channels 1 and 3 play nothing here anyway.
    for (const Case c : {Case{0x02, false}, {0x08, false}, {0x0A, true}, {0x05, false}, {0x0F, true}}) {
        SCOPED_TRACE(testing::Message() << "muted 0x" << std::hex << int(c.muted));
        const Outcome run = run_program(c.muted);
        ASSERT_EQ(run.sound.size(), normal.sound.size());
        EXPECT_EQ(silent(run.sound), c.silent);
        EXPECT_EQ(run.sound == normal.sound, c.muted == 0x05);
        EXPECT_EQ(run.registers, normal.registers);
        EXPECT_EQ(run.image, normal.image) << "a save state does not see the mute";
    }
}

}  // namespace
