// The snapshot file layout and the round trip through a slot file: after a
// load the machine runs on exactly as it did after the save.
#include "tests/core/test_snapshot_fixture.h"

#include <set>

#include "audio/audio.h"
#include "core/ppu.h"

namespace snapshot_test {
namespace {

// Reads `width` bytes as an unsigned number, lowest byte first: bytes 34 12 with width 2 give
// 0x1234. The tests read header and block fields this way, so the results do not depend on the
// host's byte order.
uint64_t little_endian(const uint8_t* p, int width) {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
}

// Checks the 32-bit FNV-1a hash used for the ROM and payload hashes. With empty input no byte is
// mixed in, so the first check pins the starting value.
TEST(SnapshotFormat, Fnv1aMatchesReferenceValues) {
    EXPECT_EQ(snapshot_fnv1a("", 0), 0x811C9DC5u);
    EXPECT_EQ(snapshot_fnv1a("a", 1), 0xE40C292Cu);
    EXPECT_EQ(snapshot_fnv1a("foobar", 6), 0xBF9CF968u);
}

TEST(SnapshotFormat, HeaderFieldsAreLittleEndianAtFixedOffsets) {
    // Each field gets its own value, so a field written at the wrong offset or width shows up. The
    // save time of -2 checks that the 64-bit field keeps its sign.
    SlotHeader h{{'K', 'X', 'B', '2'}, 2, 0xA1B2C3D4, 0x100000, 312, 115368, 168, 8192, 265546, 0x01020304,
                 -2};
    uint8_t raw[48];
    snapshot_encode_header(h, raw);
    EXPECT_EQ(std::memcmp(raw, "KXB2", 4), 0);
    // Offsets 4 to 36 hold 32-bit fields, and the 64-bit save time at 40 ends the 48-byte header.
    // -2 encodes as 0xFFFFFFFFFFFFFFFE.
    const struct { int offset; int width; uint64_t value; } FIELDS[] = {
        {4, 4, 2}, {8, 4, 0xA1B2C3D4}, {12, 4, 0x100000}, {16, 4, 312}, {20, 4, 115368}, {24, 4, 168},
        {28, 4, 8192}, {32, 4, 265546}, {36, 4, 0x01020304}, {40, 8, 0xFFFFFFFFFFFFFFFEull},
    };
    for (const auto& f : FIELDS) EXPECT_EQ(little_endian(raw + f.offset, f.width), f.value) << f.offset;
    const SlotHeader back = snapshot_decode_header(raw);
    EXPECT_EQ(std::memcmp(&back, &h, sizeof h), 0);
}

TEST(SnapshotFormat, ContextBlockPacksFieldsAtTheirOffsets) {
    std::vector<uint8_t> rom = program_rom();
    TestMachine m(rom);
    GBContext* c = m.ctx;
    // Each register and flag gets a value unlike its neighbours, so a swapped or shifted field
    // changes at least one expected byte.
    c->f = 0xB0; c->a = 0x11; c->c = 0x22; c->b = 0x33; c->e = 0x44; c->d = 0x55; c->l = 0x66; c->h = 0x77;
    c->sp = 0xDFF0; c->pc = 0x4321;
    c->flag_z = 1; c->flag_n = 0; c->flag_h = 1; c->flag_c = 1; c->ime = 1; c->ime_pending = 0; c->halted = 1;
    c->yield_requested = 1; c->repeat_fetch = 1; c->speed_switch_cycles = -5;
    c->oam_dma_active = 1; c->oam_dma_source_page = 0xC1; c->oam_dma_index = 0x9F; c->oam_dma_cycles_left = 0x0280;
    c->oam_dma_start_delay = 2; c->oam_dma_next_page = 0xC3;
    c->timer_reload = TIMER_RELOADED;
    c->rom_bank = 0x1FF; c->ram_bank = 3; c->wram_bank = 7; c->vram_bank = 1; c->ram_enabled = 1;
    c->mbc1_mode = 1; c->mbc1_high_bits = 2; c->rtc_mapped = 1; c->rtc_register = 0x0C;
    c->cycles = 0xDEADBEEF; c->frame_cycles = 70223; c->ppu_cycles = 0xDEADBEE0; c->frame_done = 1;
    c->div_counter = 0xABCD;
    c->rtc_seconds = 59; c->rtc_minutes = 58; c->rtc_hours = 23; c->rtc_day_low = 0xFE; c->rtc_day_high = 0xC1;
    c->rtc_latched_seconds = 1; c->rtc_latched_minutes = 2; c->rtc_latched_hours = 3;
    c->rtc_latched_day_low = 4; c->rtc_latched_day_high = 5; c->rtc_latch_state = 1;
    c->rtc_cycle_accumulator = 0x0102030405060708ull; c->rtc_running = 1; c->spare_state = 0x5A;
    c->console = GB_CONSOLE_ADVANCE;
    c->serial_active = 1; c->serial_end = c->cycles + 0x0E01;

    uint8_t block[SNAPSHOT_CONTEXT_BLOCK_SIZE];
    // The 0xEE fill would show through any byte the encoder skips. The reserved run at 82 must
    // come back as zeros, so the encoder writes every byte of the block.
    std::memset(block, 0xEE, sizeof block);
    snapshot_put_context_block(c, block);
    // The register bytes and the banking run carry values set above, in order.
    const uint8_t registers[8] = {0xB0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    EXPECT_EQ(std::memcmp(block, registers, 8), 0);
    const uint8_t banking[8] = {3, 7, 1, c->cart_type, 1, 1, 2, 1};
    EXPECT_EQ(std::memcmp(block + 33, banking, 8), 0);
    // Worked reading: offset 12 holds one byte each for flag_z, flag_n, flag_h, flag_c, ime,
    // ime_pending, halted and yield_requested, 01 00 01 01 01 00 01 01, which reads as
    // 0x0101000101010001. A speed_switch_cycles of -5 is stored as 0xFFFFFFFB. Offset 57 holds 3B
    // 3A 17 FE C1, for 59 s, 58 min, 23 h and the two day bytes. Offset 68 holds 0x0E01, which is
    // serial_end minus cycles, not the absolute end.
    const struct { int offset; int width; uint64_t value; } SCALARS[] = {
        {8, 2, 0xDFF0}, {10, 2, 0x4321}, {12, 8, 0x0101000101010001ull}, {20, 1, 1}, {21, 4, 0xFFFFFFFB},
        {25, 3, 0x9FC101}, {28, 1, 2}, {29, 2, 0x0280}, {31, 2, 0x1FF}, {41, 1, 0x0C}, {42, 4, 0xDEADBEEF},
        {46, 4, 70223}, {50, 4, 0xDEADBEE0}, {54, 1, 1}, {55, 2, 0xABCD}, {57, 5, 0xC1FE173A3Bull},
        {62, 5, 0x0504030201ull}, {67, 1, 1}, {68, 2, 0x0E01}, {70, 2, 0xC302}, {72, 1, 1}, {73, 8, 0x0102030405060708ull}, {81, 1, 1},
        {82, 7, 0}, {89, 1, 0x5A},
    };
    for (const auto& f : SCALARS) EXPECT_EQ(little_endian(block + f.offset, f.width), f.value) << f.offset;

    // Decoding the block into a second machine and encoding it again must give the same bytes. The
    // signed field and the 64-bit field are also read back directly, because sign and width are
    // what a narrower copy would lose.
    TestMachine other(rom);
    snapshot_get_context_block(other.ctx, block);
    uint8_t again[SNAPSHOT_CONTEXT_BLOCK_SIZE];
    snapshot_put_context_block(other.ctx, again);
    EXPECT_EQ(std::memcmp(block, again, sizeof block), 0);
    EXPECT_EQ(other->speed_switch_cycles, -5);
    EXPECT_EQ(other->rtc_cycle_accumulator, 0x0102030405060708ull);
}

TEST(SnapshotFormat, PayloadPlacesEachAreaAtItsOffset) {
    std::vector<uint8_t> rom = program_rom();
    TestMachine m(rom);
    GBContext* c = m.ctx;
    ASSERT_EQ(c->eram_size, 8192u);
    // The first and last byte of each area are marked, so each payload offset is checked at both
    // ends.
    c->wram[0] = 0xA1; c->wram[GB_WRAM_SIZE - 1] = 0xA2; c->vram[0] = 0xB1; c->vram[GB_VRAM_SIZE - 1] = 0xB2;
    c->oam[0] = 0xC1; c->hram[0] = 0xD1; c->io[0] = 0xE1; c->io[GB_IE_INDEX] = 0xE2;
    c->eram[0] = 0xF1; c->eram[8191] = 0xF2;
    c->ppu->lcdc = 0x93;
    c->ppu->framebuffer[0] = 0x11223344;
    c->ppu->framebuffer[160 * 144 - 1] = 0x55667788;

    std::vector<uint8_t> file;
    ASSERT_TRUE(snapshot_build(c, 1234, file));
    const size_t audio = gb_audio_snapshot_size();
    // The fixed part is 90 context bytes, 32768 work RAM, 16384 video RAM, 160 OAM, 127 high RAM,
    // 129 I/O (the IE byte included), the 115368-byte picture record and the 92160-byte preview,
    // which add up to 257186. Cartridge RAM and the sound record come on top of that.
    const size_t payload_size = 257186 + 8192 + audio;
    ASSERT_EQ(file.size(), 48 + payload_size);
    const SlotHeader h = snapshot_decode_header(file.data());
    EXPECT_EQ(h.payload_size, payload_size);
    EXPECT_EQ(h.ram_size, 8192u);
    EXPECT_EQ(h.audio_size, audio);
    EXPECT_EQ(h.rom_size, rom.size());
    EXPECT_EQ(h.rom_hash, snapshot_fnv1a(rom.data(), rom.size()));
    EXPECT_EQ(h.payload_hash, snapshot_fnv1a(file.data() + 48, payload_size));
    EXPECT_EQ(h.saved_at, 1234);

    const uint8_t* p = file.data() + 48;
    // The areas follow each other in order: work RAM at 90, video RAM at 90 + 32768 = 32858, OAM
    // at 49242, high RAM at 49402, I/O at 49529 with IE 128 bytes past it, and cartridge RAM at
    // 49658.
    EXPECT_EQ(p[90], 0xA1);
    EXPECT_EQ(p[90 + 32767], 0xA2);
    EXPECT_EQ(p[32858], 0xB1);
    EXPECT_EQ(p[32858 + 16383], 0xB2);
    EXPECT_EQ(p[49242], 0xC1);
    EXPECT_EQ(p[49402], 0xD1);
    EXPECT_EQ(p[49529], 0xE1);
    EXPECT_EQ(p[49529 + 128], 0xE2);
    EXPECT_EQ(p[49658], 0xF1);
    EXPECT_EQ(p[49658 + 8191], 0xF2);
    // The picture record is the raw GBPPU struct. It follows the cartridge RAM, so its offset
    // moves with the RAM size.
    EXPECT_EQ(std::memcmp(p + 49658 + 8192, c->ppu, sizeof(GBPPU)), 0);
    std::vector<uint8_t> chip(audio);
    ASSERT_TRUE(gb_audio_snapshot_write(c->audio, chip.data(), audio));
    // The sound record starts at 165026 plus the RAM size. It holds what gb_audio_snapshot_write
    // produces for the same chip state.
    EXPECT_EQ(std::memcmp(p + 165026 + 8192, chip.data(), audio), 0);
    const uint8_t* preview = p + 165026 + 8192 + audio;
    // The preview is 160 × 144 pixels at 4 bytes each, 92160 bytes, with each pixel stored
    // little-endian. It ends the payload.
    EXPECT_EQ(little_endian(preview, 4), 0x11223344u);
    EXPECT_EQ(little_endian(preview + 92160 - 4, 4), 0x55667788u);
    EXPECT_EQ(std::memcmp(preview, c->ppu->framebuffer, 92160), 0);
}

TEST(SnapshotFormat, MachineWithoutCartridgeRamHasNoRamBlock) {
    // These arguments give eram_size 0 (asserted below). The file is then the header, the fixed
    // part and the sound record alone, and parse still accepts it.
    std::vector<uint8_t> rom = program_rom(0x19, 0x00);
    TestMachine m(rom);
    ASSERT_EQ(m->eram_size, 0u);
    std::vector<uint8_t> file;
    ASSERT_TRUE(snapshot_build(m.ctx, 0, file));
    EXPECT_EQ(file.size(), 48 + 257186 + gb_audio_snapshot_size());
    SlotHeader h;
    EXPECT_TRUE(snapshot_parse(m.ctx, file.data(), file.size(), h));
}

TEST(SnapshotFormat, Mbc2BuiltInRamTravelsAsTheRamBlock) {
    TestMachine m(program_rom(0x06, 0x00));
    ASSERT_EQ(m->eram_size, 512u);
    // Writing 0x0A to 0x0000 enables the cartridge RAM. 0xA1FF is the last of the 512 bytes, so
    // the write tests the far end of the block.
    gb_write8(m.ctx, 0x0000, 0x0A);
    gb_write8(m.ctx, 0xA1FF, 0x09);
    std::vector<uint8_t> file;
    ASSERT_TRUE(snapshot_build(m.ctx, 0, file));
    EXPECT_EQ(file.size(), 48 + 257186 + 512 + gb_audio_snapshot_size());
    gb_write8(m.ctx, 0xA1FF, 0x00);
    SlotHeader h;
    ASSERT_TRUE(snapshot_parse(m.ctx, file.data(), file.size(), h));
    snapshot_apply(m.ctx, h, file.data() + SNAPSHOT_HEADER_SIZE);
    // The byte is cleared after the build, so the value can only come from the applied snapshot. A
    // stored 0x09 reads back as 0xF9: the upper four bits read as ones and the low four come from
    // the restored block.
    EXPECT_EQ(gb_read8(m.ctx, 0xA1FF), 0xF9);
}

TEST(SnapshotFormat, UnusableMachineBuildsNothing) {
    // A context with no ROM is refused. The build also empties the ten-byte vector, so the caller
    // keeps no stale bytes.
    GBContext* ctx = gb_context_create(nullptr);  // no ROM loaded
    std::vector<uint8_t> file(10, 1);
    EXPECT_FALSE(snapshot_context_usable(ctx));
    EXPECT_FALSE(snapshot_build(ctx, 0, file));
    EXPECT_TRUE(file.empty());
    gb_context_destroy(ctx);
}

using SnapshotRoundTrip = SnapshotTest;

TEST_F(SnapshotRoundTrip, SameFramesAndSoundFollowALoadedSnapshot) {
    // Thirty frames take the program past its palette and tile setup and into the scrolling loop
    // before slot 3 is saved.
    run_frames(machine.ctx, 30);
    gb_slots_select(3);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));

    g_samples.clear();
    const std::vector<uint32_t> first = run_frames(machine.ctx, 20);
    const std::vector<int16_t> first_sound = g_samples;

    ASSERT_TRUE(slot_load_state_impl(machine.ctx));
    EXPECT_STREQ(gb_slots_status(), "Loaded slot 3.");
    g_samples.clear();
    const std::vector<uint32_t> again = run_frames(machine.ctx, 20);

    // The program really changes picture and sound from frame to frame.
    EXPECT_GE(std::set<uint32_t>(first.begin(), first.end()).size(), 8u);
    // collect_sample adds two entries per callback. This asks for more than 700 entries per frame
    // on average, with at least three distinct values.
    EXPECT_GT(first_sound.size(), 20u * 700u);
    EXPECT_GE(std::set<int16_t>(first_sound.begin(), first_sound.end()).size(), 3u);

    // Equal frame hashes and identical sample streams after the load show that the CPU, picture
    // and sound state all came back.
    EXPECT_EQ(again, first);
    EXPECT_EQ(g_samples, first_sound);
}

// A file of the version before has the same layout, with the bytes of a
// starting OAM DMA reserved as 0: it loads, with no transfer about to start.
TEST_F(SnapshotRoundTrip, PreviousVersionFileLoadsWithNoOamDmaStarting) {
    run_frames(machine.ctx, 5);
    gb_slots_select(2);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    std::vector<uint8_t> file = read_file(slot_file(2));
    ASSERT_GT(file.size(), 48u);
    // Byte 4 is the low byte of the version field. Overwriting it turns the saved file into a
    // previous-version file whose other bytes are unchanged.
    file[4] = uint8_t(SNAPSHOT_PREVIOUS_VERSION);
    write_file(slot_file(2), file);

    run_frames(machine.ctx, 3);
    // A nonzero start delay is set after the save. The check below shows that loading the previous
    // version sets it to 0 instead of keeping the running value.
    machine->oam_dma_start_delay = 2;
    ASSERT_TRUE(slot_load_state_impl(machine.ctx));
    EXPECT_STREQ(gb_slots_status(), "Loaded slot 2.");
    EXPECT_EQ(machine->oam_dma_start_delay, 0);
}

TEST_F(SnapshotRoundTrip, LoadWritesIntoTheExistingBuffersAndClearsTheCrashFlag) {
    run_frames(machine.ctx, 5);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    // machine_image fixes the time at 0, so the image taken right after the save stands for the
    // saved state.
    const std::vector<uint8_t> saved = machine_image(machine.ctx);
    run_frames(machine.ctx, 5);
    machine->crashed = 1;
    // The buffer addresses are compared before and after the load, so the load must copy into the
    // existing allocations.
    const uint8_t* buffers[] = {machine->wram, machine->vram, machine->oam, machine->hram, machine->io,
                                machine->eram, reinterpret_cast<uint8_t*>(machine->ppu),
                                reinterpret_cast<uint8_t*>(machine->audio)};

    ASSERT_TRUE(slot_load_state_impl(machine.ctx));
    const uint8_t* after[] = {machine->wram, machine->vram, machine->oam, machine->hram, machine->io,
                              machine->eram, reinterpret_cast<uint8_t*>(machine->ppu),
                              reinterpret_cast<uint8_t*>(machine->audio)};
    EXPECT_EQ(std::memcmp(buffers, after, sizeof buffers), 0);
    EXPECT_EQ(machine->crashed, 0);
    EXPECT_EQ(machine_image(machine.ctx), saved);
}

TEST_F(SnapshotRoundTrip, LoadResetsExtraItemsBeforeApplyingAndFlushesSoundAfter) {
    // The hooks are captureless lambdas turned into function pointers, so they record into static
    // variables.
    static std::vector<std::string> calls;
    static GBContext* seen = nullptr;
    static uint16_t pc_at_reset = 0;
    calls.clear();
    SnapshotHooks hooks{};
    hooks.side_file_path = side_file_in_scratch;
    hooks.reset_extra_items = [](GBContext* ctx) {
        seen = ctx;
        pc_at_reset = ctx->pc;
        calls.push_back("reset");
    };
    hooks.flush_audio_ring = [] { calls.push_back("flush"); };
    gb_slots_set_hooks(&hooks);
    run_frames(machine.ctx, 2);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    EXPECT_TRUE(calls.empty());

    machine->pc = 0xFFFF;  // not the saved value
    ASSERT_TRUE(slot_load_state_impl(machine.ctx));
    // The reset hook runs before the state is applied and the flush runs after it. The pc seen at
    // reset is still the 0xFFFF set above.
    EXPECT_EQ(calls, (std::vector<std::string>{"reset", "flush"}));
    EXPECT_EQ(seen, machine.ctx);
    EXPECT_EQ(pc_at_reset, 0xFFFF);  // the engines were reset before the state was applied
    EXPECT_NE(machine->pc, 0xFFFF);

    // A refused file calls neither.
    calls.clear();
    // Slot 9 was never saved in this scratch directory, so the load is refused before either hook
    // runs.
    gb_slots_select(9);
    EXPECT_FALSE(slot_load_state_impl(machine.ctx));
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace snapshot_test
