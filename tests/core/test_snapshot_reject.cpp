// Hostile and foreign snapshot files: each is refused with the slot's failure
// text, and the running machine is left exactly as it was.
#include "tests/core/test_snapshot_fixture.h"

#include <functional>

#include "audio/audio.h"

namespace snapshot_test {
namespace {

void put_u32(std::vector<uint8_t>& file, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) file.at(offset + i) = uint8_t(v >> (8 * i));
}

uint32_t get_u32(const std::vector<uint8_t>& file, size_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(file.at(offset + i)) << (8 * i);
    return v;
}

// Recomputes the payload hash, so a test reaches the checks behind it.
void rehash(std::vector<uint8_t>& file) {
    put_u32(file, 36, snapshot_fnv1a(file.data() + 48, file.size() - 48));
}

class SnapshotReject : public SnapshotTest {
protected:
    std::vector<uint8_t> valid;  // a good slot-1 file of an earlier state

    void SetUp() override {
        SnapshotTest::SetUp();
        run_frames(machine.ctx, 10);
        ASSERT_TRUE(slot_save_state_impl(machine.ctx));
        valid = read_file(slot_file(1));
        ASSERT_FALSE(valid.empty());
        run_frames(machine.ctx, 3);  // the machine moves on from the saved state
    }

    // Puts `file` in place of slot 1 and checks that loading it is refused for
    // `expected` and changes nothing.
    void expect_refused(const std::vector<uint8_t>& file, SnapshotError expected, const std::string& what) {
        SCOPED_TRACE(what);
        write_file(slot_file(1), file);
        SlotHeader header;
        std::vector<uint8_t> payload;
        SnapshotError why = SnapshotError::none;
        EXPECT_FALSE(slot_read(1, machine.ctx, header, payload, &why));
        EXPECT_EQ(int(why), int(expected));
        EXPECT_TRUE(payload.empty());

        const std::vector<uint8_t> before = machine_image(machine.ctx);
        machine->crashed = 1;
        EXPECT_FALSE(slot_load_state_impl(machine.ctx));
        EXPECT_STREQ(gb_slots_status(), "Slot 1 is empty, damaged, or incompatible.");
        EXPECT_EQ(machine->crashed, 1);
        EXPECT_TRUE(machine_image(machine.ctx) == before);
    }
};

TEST_F(SnapshotReject, DamagedOrMisfittingFilesAreRefused) {
    const size_t audio = gb_audio_snapshot_size();
    struct Case {
        const char* what;
        SnapshotError error;
        std::function<void(std::vector<uint8_t>&)> edit;
    };
    const Case CASES[] = {
        {"empty file", SnapshotError::short_header, [](auto& f) { f.clear(); }},
        {"header cut short", SnapshotError::short_header, [](auto& f) { f.resize(47); }},
        {"payload cut by one byte", SnapshotError::short_payload, [](auto& f) { f.pop_back(); }},
        {"only the header", SnapshotError::short_payload, [](auto& f) { f.resize(48); }},
        {"one extra byte", SnapshotError::trailing_bytes, [](auto& f) { f.push_back(0); }},
        {"wrong magic", SnapshotError::magic, [](auto& f) { f[3] = '1'; }},
        {"version 1", SnapshotError::version, [](auto& f) { put_u32(f, 4, 1); }},
        {"version 4", SnapshotError::version, [](auto& f) { put_u32(f, 4, 4); }},
        {"ROM size", SnapshotError::other_rom, [](auto& f) { put_u32(f, 12, 0x10000); }},
        {"context record size", SnapshotError::record_sizes, [](auto& f) { put_u32(f, 16, 320); }},
        {"picture record size", SnapshotError::record_sizes, [](auto& f) { put_u32(f, 20, 115372); }},
        {"sound record size", SnapshotError::audio_size, [](auto& f) { put_u32(f, 24, 172); }},
        {"payload size", SnapshotError::payload_size, [](auto& f) { put_u32(f, 32, 0xFFFFFFFF); }},
        {"payload hash", SnapshotError::payload_hash, [](auto& f) { put_u32(f, 36, 0); }},
        // Another cartridge RAM size with a consistent, correctly hashed file.
        {"cartridge RAM size", SnapshotError::ram_size,
         [&](auto& f) {
             put_u32(f, 28, 32768);
             put_u32(f, 32, uint32_t(257186 + 32768 + audio));
             f.insert(f.begin() + 48 + 49658 + 8192, 32768 - 8192, 0);
             rehash(f);
         }},
        // Hashed consistently, but banks the memory map would index past its
        // buffers with, or a cartridge type other than the ROM's.
        {"work RAM bank 8", SnapshotError::machine_state, [](auto& f) { f[48 + 34] = 8; rehash(f); }},
        {"video RAM bank 2", SnapshotError::machine_state, [](auto& f) { f[48 + 35] = 2; rehash(f); }},
        {"cartridge type", SnapshotError::machine_state, [](auto& f) { f[48 + 36] = 0x01; rehash(f); }},
        {"OAM DMA index", SnapshotError::machine_state, [](auto& f) { f[48 + 27] = 161; rehash(f); }},
        {"OAM DMA start delay", SnapshotError::machine_state, [](auto& f) { f[48 + 70] = 3; rehash(f); }},
        // Counters that would stall the next frame for minutes.
        {"picture unit far behind", SnapshotError::machine_state,
         [](auto& f) { put_u32(f, 48 + 50, get_u32(f, 48 + 42) - 0x40000000u); rehash(f); }},
        {"clock cycles of many seconds", SnapshotError::machine_state,
         [](auto& f) { f[48 + 80] = 0x10; rehash(f); }},
        {"endless speed-switch pause", SnapshotError::machine_state,
         [](auto& f) { put_u32(f, 48 + 21, 0x7FFFFFFF); rehash(f); }},
    };
    for (const Case& c : CASES) {
        std::vector<uint8_t> file = valid;
        c.edit(file);
        expect_refused(file, c.error, c.what);
    }
}

TEST_F(SnapshotReject, AnyFlippedBitInTheCheckedHeaderIsRefused) {
    // Bytes 0-39; the save time (40-47) is informational and not checked.
    for (size_t byte = 0; byte < 40; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<uint8_t> file = valid;
            file[byte] ^= uint8_t(1 << bit);
            // The version before this one is still read (and the flip of
            // version 3's low bit names it).
            if (get_u32(file, 4) == SNAPSHOT_PREVIOUS_VERSION) continue;
            write_file(slot_file(1), file);
            SlotHeader header;
            std::vector<uint8_t> payload;
            EXPECT_FALSE(slot_read(1, machine.ctx, header, payload)) << "byte " << byte << " bit " << bit;
        }
    }
    std::vector<uint8_t> file = valid;
    file[12] ^= 0x01;
    expect_refused(file, SnapshotError::other_rom, "ROM size bit");
}

TEST_F(SnapshotReject, FlippedBitAnywhereInThePayloadIsRefused) {
    const size_t payload = valid.size() - 48;
    // Every area: context block, work RAM, video RAM, OAM, high RAM, I/O,
    // cartridge RAM, picture record, sound chip, preview; both ends of each.
    const size_t POSITIONS[] = {0, 1, 45, 89, 90, 20000, 32857, 32858, 49241, 49242, 49401, 49402, 49528,
                                49529, 49657, 49658, 53000, 57849, 57850, 57851, 100000, 173217, 173218,
                                173300, 173385, 173386, 200000, payload - 1};
    int bit = 0;
    for (size_t at : POSITIONS) {
        ASSERT_LT(at, payload);
        std::vector<uint8_t> file = valid;
        file[48 + at] ^= uint8_t(1 << (bit++ % 8));
        expect_refused(file, SnapshotError::payload_hash, "payload byte " + std::to_string(at));
    }
}

TEST_F(SnapshotReject, FileOfAnotherRomIsRefused) {
    // Same size, one header byte different.
    const std::vector<uint8_t> other_rom = program_rom(0x1B, 0x02, "SNAPTESU");
    TestMachine other(other_rom);
    std::vector<uint8_t> file;
    ASSERT_TRUE(snapshot_build(other.ctx, 0, file));
    expect_refused(file, SnapshotError::other_rom, "title differs");
}

TEST_F(SnapshotReject, FileOfACartridgeWithOtherRamSizeIsRefused) {
    const std::vector<uint8_t> bigger = program_rom(0x1B, 0x03);
    TestMachine other(bigger);
    ASSERT_EQ(other->eram_size, 32768u);
    std::vector<uint8_t> file;
    ASSERT_TRUE(snapshot_build(other.ctx, 0, file));
    // Its ROM header differs in the RAM-size byte, so the ROM check refuses it first.
    expect_refused(file, SnapshotError::other_rom, "32 KiB cartridge");
}

TEST_F(SnapshotReject, MissingSlotIsRefused) {
    gb_slots_select(7);
    const std::vector<uint8_t> before = machine_image(machine.ctx);
    EXPECT_FALSE(slot_load_state_impl(machine.ctx));
    EXPECT_STREQ(gb_slots_status(), "Slot 7 is empty, damaged, or incompatible.");
    EXPECT_TRUE(machine_image(machine.ctx) == before);
}

TEST_F(SnapshotReject, SaveTimeIsNotChecked) {
    std::vector<uint8_t> file = valid;
    file[47] ^= 0x40;
    write_file(slot_file(1), file);
    SlotHeader header;
    std::vector<uint8_t> payload;
    ASSERT_TRUE(slot_read(1, machine.ctx, header, payload));
    EXPECT_EQ(header.saved_at, snapshot_decode_header(valid.data()).saved_at ^ (int64_t(0x40) << 56));
}

TEST(SnapshotParse, ParsesTheSameWayAsTheStreamReader) {
    std::vector<uint8_t> rom = program_rom();
    TestMachine m(rom);
    std::vector<uint8_t> file;
    ASSERT_TRUE(snapshot_build(m.ctx, 7, file));
    SlotHeader h;
    SnapshotError why;
    EXPECT_TRUE(snapshot_parse(m.ctx, file.data(), file.size(), h, &why));
    EXPECT_EQ(h.saved_at, 7);
    EXPECT_FALSE(snapshot_parse(m.ctx, file.data(), file.size() - 1, h, &why));
    EXPECT_EQ(int(why), int(SnapshotError::short_payload));
    file.push_back(0);
    EXPECT_FALSE(snapshot_parse(m.ctx, file.data(), file.size(), h, &why));
    EXPECT_EQ(int(why), int(SnapshotError::trailing_bytes));
    EXPECT_FALSE(snapshot_parse(m.ctx, nullptr, 0, h, &why));
    EXPECT_EQ(int(why), int(SnapshotError::short_header));
}

}  // namespace
}  // namespace snapshot_test
