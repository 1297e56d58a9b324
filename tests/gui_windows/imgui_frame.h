// A Dear ImGui context without a platform or renderer backend, so a test can
// draw the GUI's windows frame by frame and look at what they did.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

struct HeadlessImGui {
    HeadlessImGui() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280.0f, 800.0f);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~HeadlessImGui() { ImGui::DestroyContext(); }
    HeadlessImGui(const HeadlessImGui&) = delete;

    template <typename Draw>
    void frame(Draw draw) {
        ImGui::NewFrame();
        draw();
        ImGui::Render();
    }

    // Opens or closes a collapsing header of a window drawn before, as a
    // click on it would.
    static void set_header_open(const char* window, const char* header, bool open) {
        ImGuiWindow* w = ImGui::FindWindowByName(window);
        if (w) w->StateStorage.SetInt(w->GetID(header), open ? 1 : 0);
    }
};
