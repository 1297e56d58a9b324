// The asset viewer window drawn for real by the SDL_Renderer backend into a
// software surface: what a person sees of the sprites' previews and of a
// selected tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/ppu.h"
#include "core/vexl.h"
#include "gui/asset_viewer/asset_viewer.h"
#include "tests/gui_windows/imgui_software_render.h"
#include "tests/support/test_machine.h"

namespace {

constexpr uint32_t RED = 0xFF0000, BLUE = 0x0000FF, OUTLINE = 0xFFE600;

// A colour machine whose tiles are all plain blue (background colour 0) and
// whose forty 8 x 8 sprites all show tile 2, solid in object palette 1's
// colour 3, pure red.
struct AssetViewerWindow : ::testing::Test {
    SoftwareImGui gui{900, 760};
    TestMachine m{make_rom()};

    void SetUp() override {
        ASSERT_TRUE(gui.ready()) << SDL_GetError();
        GBPPU* ppu = m->ppu;
        ppu->cgb_mode = 1;
        ppu->lcdc = 0x83;  // 8 x 8 sprites
        std::memset(m->vram, 0, GB_VRAM_SIZE);
        std::memset(m->vram + 2 * 16, 0xFF, 16);
        std::memset(ppu->bg_palette, 0, sizeof ppu->bg_palette);
        ppu->bg_palette[0] = 0x00, ppu->bg_palette[1] = 0x7C;         // blue
        std::memset(ppu->obj_palette, 0, sizeof ppu->obj_palette);
        ppu->obj_palette[(4 + 3) * 2] = 0x1F;                          // red
        for (int i = 0; i < 40; ++i) {
            uint8_t* e = m->oam + i * 4;
            e[0] = uint8_t(16 + i), e[1] = uint8_t(8 + i), e[2] = 2, e[3] = 0x01;
        }
        asset_viewer_init(gui.renderer);
        asset_viewer_set_visible(true);
    }
    void TearDown() override {
        asset_viewer_set_visible(false);
        asset_viewer_shutdown();
    }

    void draw() {
        gui.frame([&] { asset_viewer_draw(m.ctx); });
    }
    void click(ImVec2 at) {
        gui.click(at, [&] { asset_viewer_draw(m.ctx); });
    }

    // Where a tab of the viewer's tab bar is: tabs sit below the title bar,
    // each as wide as its label and padding, a small gap apart.
    static ImVec2 tab(const char* label) {
        const ImGuiStyle& s = ImGui::GetStyle();
        const ImGuiWindow* w = ImGui::FindWindowByName("Asset Viewer");
        float x = w->Pos.x + s.WindowPadding.x;
        for (const char* t : {"Tiles", "Sprites", "Tilemaps", "Audio", "Palettes"}) {
            const float width = ImGui::CalcTextSize(t).x + 2 * s.FramePadding.x;
            if (!std::strcmp(t, label)) break;
            x += width + s.ItemInnerSpacing.x;
        }
        const float title = ImGui::GetFontSize() + 2 * s.FramePadding.y;
        return ImVec2(x + 6, w->Pos.y + title + s.WindowPadding.y + ImGui::GetFrameHeight() / 2);
    }

    struct Box {
        int count = 0, x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    };
    Box find(uint32_t colour) const {
        Box b;
        for (int y = 0; y < gui.height(); ++y) {
            for (int x = 0; x < gui.width(); ++x) {
                if (gui.pixel(x, y) != colour) continue;
                ++b.count;
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
        }
        return b;
    }
};

TEST_F(AssetViewerWindow, SpritesTabPreviewsEverySpriteInItsPalette) {
    draw();
    draw();
    click(tab("Sprites"));
    draw();
    const Box red = find(RED);
    // Each preview is the sprite at a whole zoom, one above the other in the
    // Preview column; the table shows several rows.
    const int zoom = int(ImGui::GetFrameHeight() / 8);
    ASSERT_GE(red.count, 4 * 64 * zoom * zoom) << "no sprite pictures in the Preview column";
    EXPECT_EQ(red.x1 - red.x0 + 1, 8 * zoom) << "one column of 8-pixel-wide pictures";
}

TEST_F(AssetViewerWindow, AClickedTileIsOutlined) {
    draw();
    draw();
    const Box sheet = find(BLUE);
    ASSERT_GT(sheet.count, 0) << "the tile sheet is not shown";
    EXPECT_EQ(find(OUTLINE).count, 0);
    // Tile 17: column 1, row 1 of the sheet.
    const float cell = float(sheet.x1 - sheet.x0 + 1) / 16;
    click(ImVec2(sheet.x0 + 1.5f * cell, sheet.y0 + 1.5f * cell));
    draw();
    const Box outline = find(OUTLINE);
    ASSERT_GT(outline.count, 0) << "the selected tile is not outlined";
    EXPECT_NEAR(outline.x0, sheet.x0 + cell, 2);
    EXPECT_NEAR(outline.y0, sheet.y0 + cell, 2);
    EXPECT_NEAR(outline.x1, sheet.x0 + 2 * cell - 1, 2);
    EXPECT_NEAR(outline.y1, sheet.y0 + 2 * cell - 1, 2);
}

}  // namespace
