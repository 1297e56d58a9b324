// Writes each self-checking program of idiom_programs.h as DIR/NAME.gbc
// (making DIR), for the headless runner to run.
//
//   idiom_roms DIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/idioms/idiom_programs.h"
#include "tests/platform/rom_code.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: idiom_roms DIR\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    for (const IdiomProgram& program : idiom_programs()) {
        const std::string path = std::string(argv[1]) + "/" + program.name + ".gbc";
        if (write_rom_file(path.c_str(), program.build()) != 0) return 1;
    }
    return 0;
}
