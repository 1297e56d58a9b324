// A platform started for real on SDL's dummy video and audio drivers. The
// test executable sits in a directory of its own, so the settings and
// window-size files the platform reads next to it are the ones the test wrote.
#pragma once

#include "core/vexl.h"
#include "gui/menu_gui.h"
#include "gui/settings/menu_gui_settings.h"
#include "platform/platform_sdl.h"
#include "platform/sdl/platform_sdl_internal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

inline std::string side_path(const char* name) {
    char* base = SDL_GetBasePath();
    std::string path = std::string(base ? base : "") + name;
    SDL_free(base);
    return path;
}

inline void write_side_file(const char* name, const char* text) {
    FILE* f = std::fopen(side_path(name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
}

inline std::string read_side_file(const char* name) {
    std::string text;
    if (FILE* f = std::fopen(side_path(name).c_str(), "r")) {
        char buf[256];
        const size_t n = std::fread(buf, 1, sizeof buf, f);
        text.assign(buf, n);
        std::fclose(f);
    }
    return text;
}

// A key going down or up as SDL delivers it to the window, with the
// modifiers held.
inline void push_key_event(int key, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(g_window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = SDL_Scancode(key);
    e.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(key));
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

inline void push_window_event(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(g_window);
    e.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// A context with just the I/O registers the front end touches.
struct Machine {
    GBContext ctx{};
    uint8_t io[GB_IO_SIZE]{};
    Machine() { ctx.io = io; }
    void select(uint8_t p1) { io[IO_P1] = p1; }
    bool joypad_irq() const { return (io[IO_IF] & 0x10) != 0; }
};

class SdlPlatform : public ::testing::Test {
protected:
    Machine m;

    // Settings file contents and remembered window size for this test ("" = none).
    virtual const char* settings() { return ""; }
    virtual const char* remembered_size() { return ""; }

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The dummy window never has keyboard focus; SDL would drop joystick
        // input meant for a background application.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        menu_gui_settings_reset_all();
        write_side_file("bindings.cfg", settings());
        std::remove(side_path("window-size.cfg").c_str());
        if (remembered_size()[0]) write_side_file("window-size.cfg", remembered_size());
        gb_platform_set_save_dir(nullptr);
        ASSERT_EQ(gb_platform_init(3), 1);
        std::memset(const_cast<Uint8*>(SDL_GetKeyboardState(nullptr)), 0, SDL_NUM_SCANCODES);
        ASSERT_EQ(gb_platform_poll_events(&m.ctx), 1);  // drain start-up events
        m.io[IO_IF] = 0;
    }

    void TearDown() override {
        std::memset(const_cast<Uint8*>(SDL_GetKeyboardState(nullptr)), 0, SDL_NUM_SCANCODES);
        if (g_window) gb_platform_shutdown();
        std::remove(side_path("window-size.cfg").c_str());
        std::remove(side_path("bindings.cfg").c_str());
    }

    int poll() { return gb_platform_poll_events(&m.ctx); }
};
