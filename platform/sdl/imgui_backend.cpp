#include "platform/sdl/imgui_backend.h"

#include <imgui.h>

#include "platform/sdl/gui_font.h"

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
#if IMGUI_VERSION_NUM >= 19200
// Both fonts live in the atlas from the first text size on.
static ImFont* g_pixel_font = nullptr;
static ImFont* g_text_font = nullptr;
#endif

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

#if IMGUI_VERSION_NUM >= 18700
// From 1.87 the platform backend, while the window has keyboard focus, adds
// the pointer position from SDL's global mouse state to every frame's
// input, after the motion events. On X11 SDL refreshes that state only on
// XInput2 raw motion, which a warped pointer (xdotool, remote desktops)
// never sends: the stale position then wins over the motion events, hover
// stops following the pointer and a click lands where the pointer was long
// ago. The last motion inside the window is given again after it.
static bool g_pointer_seen = false;
static float g_pointer_x = 0.0f, g_pointer_y = 0.0f;

static void follow_pointer_event(const SDL_Event* event) {
    if (event->type == SDL_MOUSEMOTION) {
        g_pointer_seen = true;
        g_pointer_x = float(event->motion.x);
        g_pointer_y = float(event->motion.y);
    } else if (event->type == SDL_WINDOWEVENT && (event->window.event == SDL_WINDOWEVENT_LEAVE ||
                                                  event->window.event == SDL_WINDOWEVENT_FOCUS_LOST)) {
        g_pointer_seen = false;
    }
}
#endif

bool imgui_backend_process_event(const SDL_Event* event) {
    if (!g_imgui_active) return false;
#if IMGUI_VERSION_NUM >= 18700
    follow_pointer_event(event);
#endif
    return ImGui_ImplSDL2_ProcessEvent(event);
}

void imgui_backend_new_frame() {
#if QUARNEL_SDLRENDERER2
    ImGui_ImplSDLRenderer2_NewFrame();
#else
    ImGui_ImplSDLRenderer_NewFrame();
#endif
    ImGui_ImplSDL2_NewFrame();
#if IMGUI_VERSION_NUM >= 18700
    if (g_pointer_seen) ImGui::GetIO().AddMousePosEvent(g_pointer_x, g_pointer_y);
#endif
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
#if IMGUI_VERSION_NUM >= 19200
    g_pixel_font = g_text_font = nullptr;
#endif
}

bool imgui_backend_active() { return g_imgui_active; }

namespace {

// The bundled pixel font's own size: crisp at whole multiples of it only.
constexpr int PIXEL_FONT_SIZE = 13;

ImFont* add_pixel_font(ImFontAtlas* atlas, int pixels) {
    // As the library sets it up by default: each font pixel on a whole
    // screen pixel, no sub-pixel positions.
    ImFontConfig config;
    config.OversampleH = config.OversampleV = 1;
    config.PixelSnapH = true;
    const int factor = (pixels + PIXEL_FONT_SIZE / 2) / PIXEL_FONT_SIZE;
    config.SizePixels = float(PIXEL_FONT_SIZE * (factor < 1 ? 1 : factor));
    return atlas->AddFontDefault(&config);
}

// The TrueType font at `pixels`, its glyphs on whole pixels; null without it.
ImFont* add_text_font(ImFontAtlas* atlas, int pixels) {
    size_t size = 0;
    const unsigned char* data = gui_font_data(&size);
    if (!data) return nullptr;
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.PixelSnapH = true;
    return atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(data), int(size), float(pixels), &config);
}

}  // namespace

void imgui_backend_set_text_pixels(int pixels) {
    if (!g_imgui_active) return;
    ImGuiIO& io = ImGui::GetIO();
#if IMGUI_VERSION_NUM >= 19200
    // The atlas bakes every size on demand and the renderer backend follows
    // it: both fonts are added once, then only the choice and size change.
    if (!g_pixel_font) {
        io.Fonts->Clear();
        g_pixel_font = add_pixel_font(io.Fonts, PIXEL_FONT_SIZE);
        g_text_font = add_text_font(io.Fonts, PIXEL_FONT_SIZE);
    }
    const bool pixel = pixels <= PIXEL_FONT_SIZE || !g_text_font;
    io.FontDefault = pixel ? g_pixel_font : g_text_font;
    const int factor = (pixels + PIXEL_FONT_SIZE / 2) / PIXEL_FONT_SIZE;
    ImGui::GetStyle().FontSizeBase = float(pixel ? PIXEL_FONT_SIZE * (factor < 1 ? 1 : factor) : pixels);
#else
    io.Fonts->Clear();
    if (pixels <= PIXEL_FONT_SIZE || !add_text_font(io.Fonts, pixels)) add_pixel_font(io.Fonts, pixels);
    io.Fonts->Build();
    // The renderer backend's texture holds the old atlas.
#if QUARNEL_SDLRENDERER2
    ImGui_ImplSDLRenderer2_DestroyFontsTexture();
    ImGui_ImplSDLRenderer2_CreateFontsTexture();
#else
    ImGui_ImplSDLRenderer_DestroyFontsTexture();
    ImGui_ImplSDLRenderer_CreateFontsTexture();
#endif
#endif
}

void imgui_backend_set_gamepad_nav(bool enabled) {
    if (!g_imgui_active) return;
    ImGuiIO& io = ImGui::GetIO();
    if (enabled)
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    else
        io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
}
