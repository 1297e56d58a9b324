// Dear ImGui drawn by its SDL_Renderer backend into a software surface, with
// no window or display, so a test can look at the pixels a window makes and
// click where it chooses.
#pragma once

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>

// The SDL_Renderer backend was renamed in 1.90; Debian ships the old name.
#if __has_include(<imgui_impl_sdlrenderer2.h>)
#include <imgui_impl_sdlrenderer2.h>
#define QUARNEL_TEST_RENDERER(name) ImGui_ImplSDLRenderer2_##name
#define QUARNEL_TEST_RENDERER2 1
#else
#include <imgui_impl_sdlrenderer.h>
#define QUARNEL_TEST_RENDERER(name) ImGui_ImplSDLRenderer_##name
#define QUARNEL_TEST_RENDERER2 0
#endif

struct SoftwareImGui {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;

    SoftwareImGui(int width, int height) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(float(width), float(height));
        io.DeltaTime = 1.0f / 60.0f;
        if (renderer) QUARNEL_TEST_RENDERER(Init)(renderer);
    }
    ~SoftwareImGui() {
        if (renderer) QUARNEL_TEST_RENDERER(Shutdown)();
        ImGui::DestroyContext();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    SoftwareImGui(const SoftwareImGui&) = delete;

    bool ready() const { return renderer != nullptr; }

    // One GUI frame on a black background.
    template <typename Draw>
    void frame(Draw draw) {
        QUARNEL_TEST_RENDERER(NewFrame)();
        ImGui::NewFrame();
        draw();
        ImGui::Render();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
#if QUARNEL_TEST_RENDERER2
        QUARNEL_TEST_RENDERER(RenderDrawData)(ImGui::GetDrawData(), renderer);
#else
        QUARNEL_TEST_RENDERER(RenderDrawData)(ImGui::GetDrawData());
#endif
        SDL_RenderFlush(renderer);
    }

    // A left click at `at`, spread over three frames as a person's would be:
    // the pointer arrives, the button goes down, it comes up.
    template <typename Draw>
    void click(ImVec2 at, Draw draw) {
        for (int step = 0; step < 3; ++step) {
            ImGuiIO& io = ImGui::GetIO();
#if IMGUI_VERSION_NUM >= 18700
            io.AddMousePosEvent(at.x, at.y);
            io.AddMouseButtonEvent(0, step == 1);
#else
            io.MousePos = at;
            io.MouseDown[0] = step == 1;
#endif
            frame(draw);
        }
    }

    // 0xRRGGBB of the surface at (x, y).
    uint32_t pixel(int x, int y) const {
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }
    int width() const { return surface->w; }
    int height() const { return surface->h; }
};
