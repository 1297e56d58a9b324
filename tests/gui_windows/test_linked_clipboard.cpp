// The Linked Game window's clipboard buttons through SDL's clipboard (the
// dummy video driver keeps its own), and the window drawn through Dear ImGui.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/linked/linked_actions.h"
#include "gui/linked/linked_window.h"
#include "gui/settings/menu_gui_settings.h"
#include "tests/gui/game_memory_fixture.h"
#include "tests/gui_windows/imgui_frame.h"

namespace {

namespace ql = quarnel_linked;

// Each test brings up SDL video on the dummy driver, which keeps its own clipboard, and resets the
// linked window's globals on both sides, so linked_text and linked_status never carry over.
struct LinkedClipboard : ::testing::Test {
    void SetUp() override {
        // Set before SDL_InitSubSystem so SDL picks the dummy driver, overwriting any value
        // already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        linked_reset_state();
    }
    void TearDown() override {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        linked_reset_state();
    }
};

std::string clipboard() {
    // SDL hands back its own allocation, which must go back through SDL_free; a null result reads
    // as an empty string.
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    SDL_free(text);
    return copy;
}

// A ring secret whose symbols include several of the special glyphs.
std::vector<uint8_t> special_secret() {
    // The secret is chosen from fixed inputs, so each run picks the same one: the lowest id from 1
    // to 4999 with at least three symbols that symbol_word names. If none qualifies, the test
    // fails and gets an empty vector.
    for (int id = 1; id < 5000; ++id) {
        std::vector<uint8_t> s;
        std::string message;
        EXPECT_TRUE(ql::ring_secret(id, 0x0123456789ABCDEFull, s, message));
        int special = 0;
        for (uint8_t v : s) special += ql::symbol_word(v) != nullptr;
        if (special >= 3) return s;
    }
    ADD_FAILURE() << "no secret with three special symbols";
    return {};
}

TEST_F(LinkedClipboard, CopyPutsTheGlyphFormOnTheClipboard) {
    const std::vector<uint8_t> s = special_secret();
    std::strcpy(linked_text, ql::format_words(s).c_str());
    linked_copy_password();
    EXPECT_EQ(linked_status, "Password copied, including its special symbols.");
    EXPECT_EQ(clipboard(), ql::format_glyphs(s));
    EXPECT_EQ(clipboard().find('{'), std::string::npos);
}

TEST_F(LinkedClipboard, PasteOfGlyphsWordsOrAMixGivesTheSameSymbols) {
    const std::vector<uint8_t> s = special_secret();
    // The mix: glyphs for the first ten symbols, words for the rest.
    const std::vector<uint8_t> head(s.begin(), s.begin() + 10), tail(s.begin() + 10, s.end());
    const std::string forms[] = {ql::format_glyphs(s), ql::format_words(s),
                                 ql::format_glyphs(head) + "\n" + ql::format_words(tail)};
    for (const std::string& form : forms) {
        // Cleared on each pass, so linked_text can only match through this paste.
        std::strcpy(linked_text, "");
        ASSERT_EQ(SDL_SetClipboardText(form.c_str()), 0);
        linked_paste_password();
        EXPECT_EQ(linked_status, "Clipboard password parsed and checksum checked.");
        EXPECT_EQ(std::string(linked_text), ql::format_words(s)) << form;
    }
}

TEST_F(LinkedClipboard, AFailedParseLeavesTheTextUnchanged) {
    std::strcpy(linked_text, "my notes");
    // An empty clipboard, a short code, an unfinished word and ordinary text; none may overwrite
    // the user's text.
    for (const char* bad : {"", "BDFG", "{spade BDF", "Hello world"}) {
        ASSERT_EQ(SDL_SetClipboardText(bad), 0);
        linked_paste_password();
        EXPECT_STREQ(linked_text, "my notes") << bad;
        EXPECT_NE(linked_status, "Clipboard password parsed and checksum checked.");
    }
    // linked_text is still "my notes" here, which is not a password, so the copy is refused with
    // the character message.
    linked_copy_password();
    EXPECT_EQ(linked_status, "Unknown password character. Case matters; use Copy Password for generated codes.");
}

TEST_F(LinkedClipboard, ACopyWithoutAClipboardSaysSo) {
    std::strcpy(linked_text, ql::format_words(special_secret()).c_str());
    // With video shut down SDL has no clipboard, so the copy must report failure; video comes back
    // up so TearDown's quit stays paired with an init.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    linked_copy_password();
    EXPECT_EQ(linked_status, "Clipboard copy failed.");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
}

TEST(LinkedWindow, DrawsEveryKindOnEveryImage) {
    HeadlessImGui gui;
    GameMemory m;
    linked_reset_state();
    show_linked_menu = true;
    for (OracleGame game : {OracleGame::none, OracleGame::seasons, OracleGame::ages}) {
        // GameOverride lives for one loop pass, so each game is named only while its two kinds are
        // drawn.
        GameOverride named(game);
        for (int kind : {LINKED_KIND_GAME, LINKED_KIND_RING}) {
            linked_kind = kind;
            gui.frame([&] { draw_linked_menu(&m.ctx); });
        }
    }
    // A frame with no machine at all; the checks after it are that the window stays open and the
    // status still shows the starting prompt.
    gui.frame([] { draw_linked_menu(nullptr); });
    EXPECT_TRUE(show_linked_menu);
    EXPECT_EQ(linked_status, "Generate a password, or paste an existing one to check it.");
    // Leaves the globals closed and reset for the tests that follow.
    show_linked_menu = false;
    linked_reset_state();
}

}  // namespace
