// Writes a 32 KiB Game Boy program for the sound end-to-end test: it starts
// pulse channel 1 on one steady square tone (50 % duty, full volume, no
// envelope, no length, both sides) and then idles with the screen on, so
// the recording holds 131072 / (2048 - 1798) = 524.288 Hz and nothing else.
//
//   platform_tone_rom OUT.gb
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: platform_tone_rom OUT.gb\n");
        return 2;
    }
    std::vector<uint8_t> rom(0x8000, 0);
    const uint8_t entry[] = {0x00, 0xC3, 0x50, 0x01};  // nop; jp 0x0150
    for (size_t i = 0; i < sizeof entry; ++i) rom[0x100 + i] = entry[i];
    const char title[] = "TONETEST";
    for (size_t i = 0; title[i]; ++i) rom[0x134 + i] = uint8_t(title[i]);
    rom[0x143] = 0x80;  // colour-enabled
    uint8_t sum = 0;
    for (size_t i = 0x134; i <= 0x14C; ++i) sum = uint8_t(sum - rom[i] - 1);
    rom[0x14D] = sum;

    constexpr unsigned FREQUENCY = 1798;
    const uint8_t program[] = {
        0x31, 0xFE, 0xFF,                    // ld sp,0xFFFE
        0x3E, 0x80, 0xE0, 0x26,              // ld a,0x80; ldh (NR52),a: sound on
        0x3E, 0x77, 0xE0, 0x24,              // ld a,0x77; ldh (NR50),a: both sides at full level
        0x3E, 0x11, 0xE0, 0x25,              // ld a,0x11; ldh (NR51),a: channel 1 left and right
        0x3E, 0x80, 0xE0, 0x11,              // ld a,0x80; ldh (NR11),a: 50 % duty
        0x3E, 0xF0, 0xE0, 0x12,              // ld a,0xF0; ldh (NR12),a: volume 15, no envelope
        0x3E, uint8_t(FREQUENCY), 0xE0, 0x13,  // ldh (NR13),a: frequency low bits
        0x3E, uint8_t(0x80 | FREQUENCY >> 8), 0xE0, 0x14,  // ldh (NR14),a: trigger, no length
        0x18, 0xFE,                          // jr -2
    };
    for (size_t i = 0; i < sizeof program; ++i) rom[0x150 + i] = program[i];

    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(rom.data(), 1, rom.size(), f) == rom.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
