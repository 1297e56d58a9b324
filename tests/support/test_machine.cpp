#include "tests/support/test_machine.h"

#include <cstring>

std::vector<uint8_t> make_rom(const RomSpec& spec) {
    std::vector<uint8_t> rom(spec.size, 0);
    for (size_t bank = 0; bank * 0x4000 < rom.size(); ++bank) rom[bank * 0x4000] = uint8_t(bank);
    if (rom.size() >= 0x150) {
        std::strncpy(reinterpret_cast<char*>(&rom[0x134]), spec.title, 16);
        rom[0x143] = 0x80;  // colour-enabled
        rom[0x147] = spec.cart_type;
        rom[0x149] = spec.ram_size_code;
    }
    return rom;
}

void put_code(std::vector<uint8_t>& rom, size_t offset, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) rom.at(offset++) = b;
}

TestMachine::TestMachine(const std::vector<uint8_t>& rom, const GBPlatformCallbacks* callbacks) {
    ctx = gb_context_create(nullptr);
    if (callbacks) gb_set_platform_callbacks(ctx, callbacks);
    gb_context_load_rom(ctx, rom.data(), rom.size());
}

TestMachine::~TestMachine() { gb_context_destroy(ctx); }
