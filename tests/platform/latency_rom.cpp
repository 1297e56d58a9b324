// Writes one of the latency test programs (tests/platform/latency_rom.h):
// the picture turns black 1 or 2 frames after the program reads the A
// button pressed.
//
//   platform_latency_rom OUT.gb LAG(1|2)
#include "latency_rom.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[2]) != "1" && std::string(argv[2]) != "2")) {
        std::fprintf(stderr, "usage: platform_latency_rom OUT.gb LAG(1|2)\n");
        return 2;
    }
    return write_rom_file(argv[1], latency_rom_image(argv[2][0] - '0'));
}
