#include "platform/sdl/imgui_backend.h"

#include <imgui.h>

// Dear ImGui renamed both SDL2 backends in 1.87 (platform) and 1.90
// (renderer); Debian ships the old names.
#if __has_include(<imgui_impl_sdl2.h>)
#include <imgui_impl_sdl2.h>
#else
#include <imgui_impl_sdl.h>
#endif
#if __has_include(<imgui_impl_sdlrenderer2.h>)
#include <imgui_impl_sdlrenderer2.h>
#define QUARNEL_SDLRENDERER2 1
#else
#include <imgui_impl_sdlrenderer.h>
#define QUARNEL_SDLRENDERER2 0
#endif

static bool g_imgui_active = false;

bool imgui_backend_init(SDL_Window* window, SDL_Renderer* renderer) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
#if IMGUI_VERSION_NUM >= 18700
    const bool platform_ok = ImGui_ImplSDL2_InitForSDLRenderer(window, renderer);
#else
    const bool platform_ok = ImGui_ImplSDL2_InitForSDLRenderer(window);
#endif
#if QUARNEL_SDLRENDERER2
    const bool renderer_ok = ImGui_ImplSDLRenderer2_Init(renderer);
#else
    const bool renderer_ok = ImGui_ImplSDLRenderer_Init(renderer);
#endif
    g_imgui_active = true;
    return platform_ok && renderer_ok;
}

bool imgui_backend_process_event(const SDL_Event* event) {
    if (!g_imgui_active) return false;
    return ImGui_ImplSDL2_ProcessEvent(event);
}

void imgui_backend_new_frame() {
#if QUARNEL_SDLRENDERER2
    ImGui_ImplSDLRenderer2_NewFrame();
#else
    ImGui_ImplSDLRenderer_NewFrame();
#endif
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void imgui_backend_render(SDL_Renderer* renderer) {
    ImGui::Render();
#if QUARNEL_SDLRENDERER2
    ImGui_ImplSDLRenderer2_RenderDrawData(ImGui::GetDrawData(), renderer);
#else
    (void)renderer;
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
#endif
}

void imgui_backend_shutdown() {
    if (!g_imgui_active) return;
#if QUARNEL_SDLRENDERER2
    ImGui_ImplSDLRenderer2_Shutdown();
#else
    ImGui_ImplSDLRenderer_Shutdown();
#endif
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    g_imgui_active = false;
}

bool imgui_backend_active() { return g_imgui_active; }

void imgui_backend_set_gamepad_nav(bool enabled) {
    if (!g_imgui_active) return;
    ImGuiIO& io = ImGui::GetIO();
    if (enabled)
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    else
        io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
}
