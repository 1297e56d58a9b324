// Small ROM images and machines for core tests: a cartridge header, code
// placed at the entry point, and a context that owns the loaded image.
#pragma once

#include "core/vexl.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

struct RomSpec {
    uint8_t cart_type = 0x00;
    uint8_t ram_size_code = 0x00;
    size_t size = 0x8000;
    const char* title = "TESTROM";
};

// A zero-filled image with the header fields of `spec`. Every 16 KiB bank
// starts with its own bank number, so tests can see which bank is mapped.
std::vector<uint8_t> make_rom(const RomSpec& spec = {});

// Writes bytes into the image at `offset`.
void put_code(std::vector<uint8_t>& rom, size_t offset, std::initializer_list<uint8_t> bytes);

// A program for timing tests at 0x100: NOPs, then `access` (an LDH first),
// then a JR to itself. The NOPs put the LDH's memory access, in its third
// M-cycle, at cycle `at` of the program (a multiple of 4, at least 12).
struct TimedProgram {
    std::vector<uint8_t> rom;
    uint16_t end;  // the address of the final JR
};
TimedProgram timed_program(uint32_t at, const std::vector<uint8_t>& access);

// Runs from `pc` up to the program's final JR: one block, or one block per
// instruction once the frame is finished; then brings the devices up to date.
void run_to_end(GBContext* ctx, const TimedProgram& program);

// A machine with the image loaded; destroyed with the fixture.
struct TestMachine {
    GBContext* ctx = nullptr;
    explicit TestMachine(const std::vector<uint8_t>& rom, const GBPlatformCallbacks* callbacks = nullptr);
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;
    GBContext* operator->() const { return ctx; }
};
