// Writes each self-checking program of idiom_programs.h as DIR/NAME.gbc
// (making DIR), for the headless runner to run; with --pictures, the
// picture programs instead, for comparing their frames with other machines.
//
//   idiom_roms [--pictures] DIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/idioms/idiom_programs.h"
#include "tests/platform/rom_code.h"

int main(int argc, char** argv) {
    const bool pictures = argc == 3 && !std::strcmp(argv[1], "--pictures");
    if (argc != 2 && !pictures) {
        std::fprintf(stderr, "usage: idiom_roms [--pictures] DIR\n");
        return 2;
    }
    const std::string dir = argv[argc - 1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    auto write = [&dir](const std::string& name, const std::vector<uint8_t>& rom) {
        const std::string path = dir + "/" + name + ".gbc";
        return write_rom_file(path.c_str(), rom) == 0;
    };
    if (pictures) {
        for (const IdiomPicture& picture : idiom_pictures())
            if (!write(picture.name, picture.build())) return 1;
    } else {
        for (const IdiomProgram& program : idiom_programs())
            if (!write(program.name, program.build())) return 1;
    }
    return 0;
}
