// Save-state slots through the real front end on SDL's dummy drivers: F5 and
// F7, the menus' requests carried out after the GUI frame, the preview
// textures, and the autosave clock fed by the presented frames, the autosave
// setting and the open GUI windows.
#include "tests/platform/sdl_fixture.h"

#include "platform/audio_ring.h"
#include "platform/platform_sdl_slots.h"
#include "platform/snapshot_slots.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<uint32_t> GREY(160 * 144, 0xFF808080);

uint32_t g_fake_ticks = 0;
uint32_t fake_ticks() { return g_fake_ticks; }

class PlatformSlots : public SdlPlatform {
protected:
    TestMachine machine{make_rom()};  // never run: it stays as the test sets it
    std::string dir;

    void SetUp() override {
        SdlPlatform::SetUp();
        char tmpl[] = "/tmp/quarnel-slots-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        gb_platform_set_save_dir(dir.c_str());
        if (g_audio_device) SDL_PauseAudioDevice(g_audio_device, 1);
        gb_platform_register_context(machine.ctx);
        gb_slots_reset();
        // Same hooks, but the autosave clock reads the test's millisecond tick.
        SnapshotHooks hooks;
        platform_slots_hooks(&hooks);
        hooks.ticks_ms = fake_ticks;
        gb_slots_set_hooks(&hooks);
        g_fake_ticks = 1000;
        machine->wram[GAME_STATE_ADDRESS - 0xC000] = GAME_STATE_PLAYING;
        ASSERT_EQ(gb_platform_poll_events(machine.ctx), 1);
    }

    void TearDown() override {
        SdlPlatform::TearDown();
        gb_platform_set_save_dir(nullptr);
        fs::remove_all(dir);
    }

    bool exists(const char* name) const { return fs::exists(dir + "/" + name); }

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
    present();
    EXPECT_EQ(machine->wram[0x0100], 0x44);
    EXPECT_STREQ(gb_slots_status(), "Loaded slot 1.");
    EXPECT_EQ(menu_gui_save_state_requested(), 0);
    EXPECT_EQ(menu_gui_load_state_requested(), 0);
}

TEST_F(PlatformSlots, PreviewTextureHoldsTheSavedPicture) {
    EXPECT_EQ(gb_slots_preview(2), nullptr) << "an empty slot has no picture";
    // A picture with a different colour in every pixel of a row.
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < 160; ++x)
            machine->ppu->framebuffer[y * 160 + x] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x5A;
    std::vector<uint32_t> picture(machine->ppu->framebuffer, machine->ppu->framebuffer + 160 * 144);
    gb_slots_select(2);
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
    ASSERT_EQ(SDL_RenderReadPixels(g_renderer, &rect, SDL_PIXELFORMAT_ARGB8888, shown.data(), 640), 0);
    EXPECT_EQ(shown, picture);

    EXPECT_EQ(gb_autosaves_preview(1), nullptr) << "no autosave yet";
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
    std::remove((dir + "/savestate-slot04.bin.bak").c_str());
    gb_slots_select(5);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));  // any save rebuilds the previews
    char label[96];
    EXPECT_EQ(gb_slots_info(4, label, sizeof label), -1);
    EXPECT_STREQ(label, "Damaged or incompatible");
    EXPECT_EQ(gb_slots_preview(4), nullptr);
    EXPECT_NE(gb_slots_preview(5), nullptr);
}

TEST_F(PlatformSlots, AutosaveClockStopsWhileTheAutosavesWindowIsOpenOnly) {
    g_autosave_minutes = 1;
    present();  // the first presented frame starts the clock

    show_autosaves = 1;  // takes the input: the game is not being played
    play(90);
    EXPECT_FALSE(exists("autosave-01.bin"));

    show_autosaves = 0;
    show_save_slots = 1;  // does not take the input: time counts
    play(59);
    EXPECT_FALSE(exists("autosave-01.bin"));
    play(1);
    EXPECT_TRUE(exists("autosave-01.bin"));
    EXPECT_STREQ(gb_autosaves_status(), "Autosave completed.");
    EXPECT_EQ(gb_slots_selected(), 1) << "the GUI's selection is kept";
    EXPECT_EQ(gb_autosaves_slot(1), 12);
}

TEST_F(PlatformSlots, ChangingTheIntervalSettingRestartsTheCount) {
    g_autosave_minutes = 1;
    present();
    play(50);
    // As the "Autosave interval" combo stores it. The first frame with the new
    // interval starts the count again; 119 seconds later it is still short.
    g_autosave_minutes = 2;
    play(120);
    EXPECT_FALSE(exists("autosave-01.bin"));
    play(1);
    EXPECT_TRUE(exists("autosave-01.bin"));

    g_autosave_minutes = 0;  // "Off"
    play(600);
    EXPECT_FALSE(exists("autosave-02.bin"));
}

}  // namespace
