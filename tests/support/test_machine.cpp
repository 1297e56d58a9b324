/*
 * Builds small cartridge images and machines for tests. make_rom lays out numbered banks and a
 * header. put_code and timed_program place code at 0x100, and run_to_end steps a machine until it
 * reaches the program's final jump. TestMachine owns the context that holds a loaded image.
 */
#include "tests/support/test_machine.h"

#include <algorithm>
#include <cstring>

std::vector<uint8_t> make_rom(const RomSpec& spec) {
    std::vector<uint8_t> rom(spec.size, 0);
    // Bank n's first byte holds n: a 0x8000 image gets 0 at 0x0000 and 1 at 0x4000.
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

TimedProgram timed_program(uint32_t at, const std::vector<uint8_t>& access) {
    constexpr uint32_t LDH_ACCESS = 12;  // the opcode, the operand, then the access
    // Each NOP takes 4 cycles: at=20 gives (20-12)/4 = 2 NOPs, so the access lands at 8 + 12 = 20;
    // any at below 12 gives none.
    const uint32_t nops = at >= LDH_ACCESS ? (at - LDH_ACCESS) / 4 : 0;
    TimedProgram p{make_rom(), uint16_t(0x100 + nops + access.size())};
    std::copy(access.begin(), access.end(), p.rom.begin() + 0x100 + nops);  // after the NOPs (0x00)
    put_code(p.rom, p.end, {0x18, 0xFE});
    return p;
}

void run_to_end(GBContext* ctx, const TimedProgram& program) {
    // Bounded by the program's length, so a program that never reaches end stops instead of
    // looping for ever.
    for (int blocks = 0; ctx->pc != program.end && blocks <= program.end - 0x100; ++blocks) {
        ctx->yield_requested = 0;
        gb_step(ctx);
    }
    gb_sync_devices(ctx);
}

TestMachine::TestMachine(const std::vector<uint8_t>& rom, const GBPlatformCallbacks* callbacks) {
    ctx = gb_context_create(nullptr);
    if (callbacks) gb_set_platform_callbacks(ctx, callbacks);
    gb_context_load_rom(ctx, rom.data(), rom.size());
}

TestMachine::~TestMachine() { gb_context_destroy(ctx); }
