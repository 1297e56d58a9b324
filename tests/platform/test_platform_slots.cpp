// Save-state slots through the real front end on SDL's dummy drivers: F5 and
// F7, the menus' requests carried out after the GUI frame, the preview
// textures, and the autosave clock fed by the presented frames, the autosave
// setting and the open GUI windows.
#include "tests/platform/sdl_fixture.h"

#include "platform/sound/audio_ring.h"
#include "platform/sdl/platform_sdl_slots.h"
#include "platform/snapshot/snapshot_slots.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Plain grey frame for presents; the slot previews below take the machine's own framebuffer, not
// this picture.
const std::vector<uint32_t> GREY(160 * 144, 0xFF808080);

// The fake millisecond clock that the autosave hook reads. Tests move it by hand, so a number of
// frames stands for an exact amount of time.
uint32_t g_fake_ticks = 0;
uint32_t fake_ticks() { return g_fake_ticks; }

// Sets up a registered test machine, its own save directory and a fake autosave clock, with
// helpers to press keys and to present frames over a set time.
class PlatformSlots : public SdlPlatform {
protected:
    TestMachine machine{make_rom()};  // never run: it stays as the test sets it
    std::string dir;

    void SetUp() override {
        SdlPlatform::SetUp();
        // A fresh directory for each test keeps one test's slot and autosave files out of
        // another's checks.
        char tmpl[] = "/tmp/quarnel-slots-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        gb_platform_set_save_dir(dir.c_str());
        // Paused so the device thread cannot drain the ring the F7 test reads.
        if (g_audio_device) SDL_PauseAudioDevice(g_audio_device, 1);
        gb_platform_register_context(machine.ctx);
        // Clears the slot selection and status left over from earlier tests.
        gb_slots_reset();
        // Same hooks, but the autosave clock reads the test's millisecond tick.
        SnapshotHooks hooks;
        // The platform's real hooks, with only ticks_ms replaced.
        platform_slots_hooks(&hooks);
        hooks.ticks_ms = fake_ticks;
        gb_slots_set_hooks(&hooks);
        g_fake_ticks = 1000;
        // wram holds the bytes from address 0xC000 on, so the address is rebased before the
        // playing marker is written.
        machine->wram[GAME_STATE_ADDRESS - 0xC000] = GAME_STATE_PLAYING;
        // One poll makes this machine the one that F5, F7 and the menus act on.
        ASSERT_EQ(gb_platform_poll_events(machine.ctx), 1);
    }

    // The base teardown runs first, while the save directory is still set, and only then is the
    // directory dropped and deleted.
    void TearDown() override {
        SdlPlatform::TearDown();
        gb_platform_set_save_dir(nullptr);
        fs::remove_all(dir);
    }

    bool exists(const char* name) const { return fs::exists(dir + "/" + name); }

    // A key-down for the test window, followed by one poll, so the key has been handled when the
    // call returns.
    void push_key(SDL_Scancode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(g_window);
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = SDL_GetKeyFromScancode(key);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        ASSERT_EQ(gb_platform_poll_events(machine.ctx), 1);
    }

    void present() { gb_platform_render_frame(GREY.data()); }

    // Presents `frames` frames, `ms` milliseconds apart.
    void play(int frames, uint32_t ms = 1000) {
        // Each frame moves the clock ms on before presenting; with the default of 1000, frames
        // equal seconds.
        for (int i = 0; i < frames; ++i) {
            g_fake_ticks += ms;
            present();
        }
    }
};

TEST_F(PlatformSlots, F5SavesAndF7LoadsTheSelectedSlot) {
    gb_slots_select(3);
    machine->wram[0x0100] = 0x11;
    push_key(SDL_SCANCODE_F5);
    EXPECT_TRUE(exists("savestate-slot03.bin"));
    EXPECT_STREQ(gb_slots_status(), "Saved slot 3.");

    machine->wram[0x0100] = 0x22;
    // Nine pairs queued before the load, to show that loading empties the ring.
    for (int i = 0; i < 9; ++i) on_audio_sample(machine.ctx, 1000, 1000);
    push_key(SDL_SCANCODE_F7);
    EXPECT_EQ(machine->wram[0x0100], 0x11);
    EXPECT_STREQ(gb_slots_status(), "Loaded slot 3.");
    EXPECT_EQ(audio_ring_queued(), 0u) << "no sound of the abandoned timeline is played";
}

TEST_F(PlatformSlots, MenuRequestsSaveThenLoadAfterTheGuiFrame) {
    machine->wram[0x0100] = 0x33;
    g_menu.save_state_request = 1;
    present();
    EXPECT_TRUE(exists("savestate-slot01.bin"));

    // Both in one frame: the save comes first, so the load brings back what
    // was just saved.
    machine->wram[0x0100] = 0x44;
    g_menu.save_state_request = 1;
    g_menu.load_state_request = 1;
    // Had the load run first it would have restored 0x33 before the new save; 0x44 shows the save
    // ran first.
    present();
    EXPECT_EQ(machine->wram[0x0100], 0x44);
    EXPECT_STREQ(gb_slots_status(), "Loaded slot 1.");
    EXPECT_EQ(menu_gui_save_state_requested(), 0);
    EXPECT_EQ(menu_gui_load_state_requested(), 0);
}

TEST_F(PlatformSlots, PreviewTextureHoldsTheSavedPicture) {
    // Slot 2 has not been saved in this directory yet.
    EXPECT_EQ(gb_slots_preview(2), nullptr) << "an empty slot has no picture";
    // A picture with a different colour in every pixel of a row.
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < 160; ++x)
            machine->ppu->framebuffer[y * 160 + x] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x5A;
    std::vector<uint32_t> picture(machine->ppu->framebuffer, machine->ppu->framebuffer + 160 * 144);
    gb_slots_select(2);
    // Saves directly, without a key, so no notice exists and the preview is built from the
    // framebuffer alone.
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));

    SDL_Texture* texture = gb_slots_preview(2);
    ASSERT_NE(texture, nullptr);
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    ASSERT_EQ(SDL_QueryTexture(texture, &format, &access, &w, &h), 0);
    EXPECT_EQ(format, Uint32(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(access, int(SDL_TEXTUREACCESS_STATIC));
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 144);

    // Drawn 1:1 and read back, it is the machine's picture at the save.
    const SDL_Rect rect{0, 0, 160, 144};
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    ASSERT_EQ(SDL_RenderClear(g_renderer), 0);
    ASSERT_EQ(SDL_RenderCopy(g_renderer, texture, nullptr, &rect), 0);
    std::vector<uint32_t> shown(160 * 144);
    // The pitch of 640 bytes is one row of 160 four-byte pixels.
    ASSERT_EQ(SDL_RenderReadPixels(g_renderer, &rect, SDL_PIXELFORMAT_ARGB8888, shown.data(), 640), 0);
    EXPECT_EQ(shown, picture);

    EXPECT_EQ(gb_autosaves_preview(1), nullptr) << "no autosave yet";
    // Ranks start at 1; rank 0 has no preview.
    EXPECT_EQ(gb_autosaves_preview(0), nullptr) << "no such rank";
}

TEST_F(PlatformSlots, DamagedSlotHasNoPicture) {
    gb_slots_select(4);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    ASSERT_NE(gb_slots_preview(4), nullptr);
    // A corrupted byte in the payload: the file no longer passes its hash.
    FILE* f = std::fopen((dir + "/savestate-slot04.bin").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 100, SEEK_SET);
    std::fputc(0xA5 ^ std::fgetc(f), f);
    std::fclose(f);
    // Removing the .bak copy leaves slot 4 with only its damaged file.
    std::remove((dir + "/savestate-slot04.bin.bak").c_str());
    gb_slots_select(5);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));  // any save rebuilds the previews
    char label[96];
    // -1 marks a slot whose file exists but cannot be used, with the label saying so.
    EXPECT_EQ(gb_slots_info(4, label, sizeof label), -1);
    EXPECT_STREQ(label, "Damaged or incompatible");
    EXPECT_EQ(gb_slots_preview(4), nullptr);
    EXPECT_NE(gb_slots_preview(5), nullptr);
}

TEST_F(PlatformSlots, AutosaveClockStopsWhileTheAutosavesWindowIsOpenOnly) {
    g_autosave_minutes = 1;
    present();  // the first presented frame starts the clock

    show_autosaves = 1;  // takes the input: the game is not being played
    // 90 seconds with the autosaves window open count for nothing.
    play(90);
    EXPECT_FALSE(exists("autosave-01.bin"));

    show_autosaves = 0;
    show_save_slots = 1;  // does not take the input: time counts
    play(59);
    EXPECT_FALSE(exists("autosave-01.bin"));
    // 59 + 1 = 60 seconds of play with the slots window open reaches the 1-minute interval.
    play(1);
    EXPECT_TRUE(exists("autosave-01.bin"));
    EXPECT_STREQ(gb_autosaves_status(), "Autosave completed.");
    EXPECT_EQ(gb_slots_selected(), 1) << "the GUI's selection is kept";
    // The first autosave rank is stored as slot 12, apart from the numbered slots.
    EXPECT_EQ(gb_autosaves_slot(1), 12);
}

TEST_F(PlatformSlots, ChangingTheIntervalSettingRestartsTheCount) {
    g_autosave_minutes = 1;
    present();
    // These 50 seconds count toward the old interval only.
    play(50);
    // As the "Autosave interval" combo stores it. The first frame with the new
    // interval starts the count again; 119 seconds later it is still short.
    g_autosave_minutes = 2;
    // The first of these frames restarts the count, so after 120 frames only 119 seconds have gone
    // by toward the 2 minutes.
    play(120);
    EXPECT_FALSE(exists("autosave-01.bin"));
    play(1);
    EXPECT_TRUE(exists("autosave-01.bin"));

    g_autosave_minutes = 0;  // "Off"
    // Ten minutes with autosave off make no second file.
    play(600);
    EXPECT_FALSE(exists("autosave-02.bin"));
}

TEST_F(PlatformSlots, F5AndF7TellTheirOutcomeOverThePicture) {
    gb_slots_select(6);
    push_key(SDL_SCANCODE_F7);
    ASSERT_NE(gb_platform_notice(), nullptr);
    // Loading an empty slot does nothing but say so over the picture.
    EXPECT_STREQ(gb_platform_notice(), "Could not load slot 6: it is empty.");
    push_key(SDL_SCANCODE_F5);
    EXPECT_STREQ(gb_platform_notice(), "Saved slot 6.");
    push_key(SDL_SCANCODE_F7);
    EXPECT_STREQ(gb_platform_notice(), "Loaded slot 6.");
    present();
    // The notice is not cleared by presenting the next frame.
    EXPECT_STREQ(gb_platform_notice(), "Loaded slot 6.") << "still shown on the next frames";
}

TEST_F(PlatformSlots, CrashedMachineRefusesF5AndSaysHowToGoOn) {
    gb_slots_select(2);
    machine->wram[0x0100] = 0x55;
    push_key(SDL_SCANCODE_F5);
    ASSERT_TRUE(exists("savestate-slot02.bin"));
    // With the crash flag set, F5 refuses; no .bak file shows the slot file was not rotated aside.
    machine->crashed = 1;
    machine->wram[0x0100] = 0x66;
    push_key(SDL_SCANCODE_F5);
    EXPECT_STREQ(gb_platform_notice(), "Not saved: the game has crashed. Load a state (F7) or use File > Reset.");
    EXPECT_FALSE(exists("savestate-slot02.bin.bak")) << "the good state was not replaced";
    push_key(SDL_SCANCODE_F7);
    // Loading the slot clears the crash flag and restores the saved byte.
    EXPECT_EQ(machine->crashed, 0);
    EXPECT_EQ(machine->wram[0x0100], 0x55);
}

TEST_F(PlatformSlots, MessagesStayOutOfDumpsAndPreviews) {
    // Every pixel opaque, with colours spread over the frame so that any message drawn on it would
    // change some of them.
    for (int i = 0; i < 160 * 144; ++i) machine->ppu->framebuffer[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    const std::vector<uint32_t> picture(machine->ppu->framebuffer, machine->ppu->framebuffer + 160 * 144);
    gb_slots_select(8);
    push_key(SDL_SCANCODE_F5);  // "Saved slot 8." shows now
    ASSERT_NE(gb_platform_notice(), nullptr);

    const std::string prefix = dir + "/shot";
    gb_platform_set_screenshot_prefix(prefix.c_str());
    // The next presented frame gets the number g_frame_count + 1, so that is the frame dumped.
    const std::string frame = std::to_string(g_frame_count + 1);
    gb_platform_set_dump_frames(frame.c_str());
    // The dump prints to stdout; capturing it keeps that output out of the test log.
    testing::internal::CaptureStdout();
    gb_platform_render_frame(picture.data());
    testing::internal::GetCapturedStdout();
    gb_platform_set_dump_frames("");
    ASSERT_NE(gb_platform_notice(), nullptr) << "the message was on screen for the dumped frame";

    char name[32];
    std::snprintf(name, sizeof name, "/shot_%05d.ppm", g_frame_count);
    FILE* f = std::fopen((dir + name).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char magic[3] = {};
    int w = 0, h = 0, max = 0;
    // The PPM header is the magic, width, height and maximum value; fgetc then takes the single
    // whitespace byte before the pixel data.
    ASSERT_EQ(std::fscanf(f, "%2s %d %d %d", magic, &w, &h, &max), 4);
    std::fgetc(f);
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    ASSERT_EQ(std::fread(rgb.data(), 1, rgb.size(), f), rgb.size());
    std::fclose(f);
    ASSERT_EQ(w * h, 160 * 144);
    int differing = 0;
    for (int i = 0; i < w * h; ++i) {
        const uint32_t p = picture[size_t(i)];
        // Any RGB byte that differs from the picture counts; a notice drawn into the dump would
        // show up here.
        differing += rgb[3 * i] != uint8_t(p >> 16) || rgb[3 * i + 1] != uint8_t(p >> 8) || rgb[3 * i + 2] != uint8_t(p);
    }
    EXPECT_EQ(differing, 0);

    // The preview of the slot saved while the message showed is the picture.
    SDL_Texture* texture = gb_slots_preview(8);
    ASSERT_NE(texture, nullptr);
    const SDL_Rect rect{0, 0, 160, 144};
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    ASSERT_EQ(SDL_RenderClear(g_renderer), 0);
    ASSERT_EQ(SDL_RenderCopy(g_renderer, texture, nullptr, &rect), 0);
    std::vector<uint32_t> shown(160 * 144);
    ASSERT_EQ(SDL_RenderReadPixels(g_renderer, &rect, SDL_PIXELFORMAT_ARGB8888, shown.data(), 640), 0);
    EXPECT_EQ(shown, picture);
}

TEST_F(PlatformSlots, ResetRestartsTheGameAndKeepsBatteryRam) {
    // A cartridge with battery RAM; its title names the .sav file the reset writes.
    auto rom = make_rom({.cart_type = 0x1B, .ram_size_code = 2, .title = "RESETME"});
    TestMachine cart(rom);
    gb_platform_register_context(cart.ctx);
    // Polling with cart makes it the machine the reset request applies to.
    ASSERT_EQ(gb_platform_poll_events(cart.ctx), 1);
    cart->eram[3] = 0x77;
    cart->wram[0x0100] = 0x12;
    cart->pc = 0x4567;
    cart->crashed = 1;
    g_menu.reset_request = 1;
    gb_platform_render_frame(GREY.data());
    EXPECT_EQ(menu_gui_reset_requested(), 0);
    EXPECT_EQ(cart->pc, 0x0100);
    EXPECT_EQ(cart->crashed, 0);
    EXPECT_EQ(cart->wram[0x0100], 0x00);
    // The reset clears the CPU state, the crash flag and WRAM but keeps the cartridge RAM.
    EXPECT_EQ(cart->eram[3], 0x77);
    EXPECT_STREQ(gb_platform_notice(), "Reset: the game starts again.");
    // Written out before the switch, under the game's title beside the saves.
    char sav[600];
    ASSERT_TRUE(gb_platform_side_file_path(sav, sizeof sav, "RESETME.sav"));
    FILE* f = std::fopen(sav, "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 3, SEEK_SET);
    EXPECT_EQ(std::fgetc(f), 0x77);
    std::fclose(f);
    // cart is destroyed when the test ends, so the fixture's machine is registered again and
    // polled so the platform takes it.
    gb_platform_register_context(machine.ctx);
    gb_platform_poll_events(machine.ctx);
}

TEST_F(PlatformSlots, ResetStartsTheGameOnTheConsoleChosenSinceAndSaysSo) {
    auto rom = make_rom({.title = "CONSOLE"});
    TestMachine cart(rom);
    gb_platform_register_context(cart.ctx);
    ASSERT_EQ(gb_platform_poll_events(cart.ctx), 1);
    // Each step is {console chosen, expected register b, expected notice}. Choosing the same
    // console again resets without naming it.
    const struct {
        int32_t chosen;
        uint8_t b;
        const char* notice;
    } STEPS[] = {
        {MENU_CONSOLE_ADVANCE, 0x01, "Reset: the game starts again, on a Game Boy Advance."},
        {MENU_CONSOLE_ADVANCE, 0x01, "Reset: the game starts again."},
        {MENU_CONSOLE_COLOUR, 0x00, "Reset: the game starts again, on a Game Boy Color."},
    };
    for (const auto& step : STEPS) {
        const uint8_t running = cart->console;
        // The choice only takes effect at a reset; the frame presented first must leave the
        // running console as it is.
        g_console = step.chosen;
        gb_platform_render_frame(GREY.data());
        EXPECT_EQ(cart->console, running) << "the choice waits for the reset";
        g_menu.reset_request = 1;
        gb_platform_render_frame(GREY.data());
        EXPECT_EQ(cart->b, step.b);
        EXPECT_EQ(cart->a, 0x11);
        EXPECT_STREQ(gb_platform_notice(), step.notice);
    }
    // Puts back the Color choice so later tests start with it.
    g_console = MENU_CONSOLE_COLOUR;
    gb_platform_register_context(machine.ctx);
    gb_platform_poll_events(machine.ctx);
}

}  // namespace
