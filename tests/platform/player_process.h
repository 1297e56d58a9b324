// Runs the built player executables as a user would, each in a scratch
// directory of its own, and captures their exit status and both output streams.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct PlayerResult {
    int status = -1;
    std::string out, err;
};

inline std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class PlayerProcess : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override {
        char tmpl[] = "/tmp/quarnel-cli-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string file(const char* name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    // Runs `exe` on SDL's dummy video driver. `env` adds variables
    // ("NAME=value ..."; the audio driver defaults to dummy). With
    // `quit_after` > 0 the player is asked to quit (SIGTERM, which SDL turns
    // into a quit event) after that many seconds, and its own exit status is
    // kept. Arguments are plain words and paths under `dir`: single quotes
    // suffice.
    PlayerResult run(const char* exe, const std::vector<std::string>& args, const std::string& env = "",
                     int quit_after = 0) {
        std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " timeout ";
        cmd += quit_after > 0 ? "--preserve-status -s TERM " + std::to_string(quit_after) : std::string("60");
        cmd += " '" + std::string(exe) + "'";
        for (const std::string& a : args) cmd += " '" + a + "'";
        cmd += " >'" + dir + "/out.txt' 2>'" + dir + "/err.txt' </dev/null";
        PlayerResult r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir + "/out.txt");
        r.err = slurp(dir + "/err.txt");
        return r;
    }
};

// Sets the cartridge header checksum (0x14D, over 0x134-0x14C) that
// quarnel-dev requires.
inline void fix_header_checksum(std::vector<uint8_t>& rom) {
    uint8_t sum = 0;
    for (size_t i = 0x134; i <= 0x14C; ++i) sum = uint8_t(sum - rom[i] - 1);
    rom[0x14D] = sum;
}
