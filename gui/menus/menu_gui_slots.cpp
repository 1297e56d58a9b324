// Save-state controls shared by the Config menu and the Autosaves window.
#include <imgui.h>

#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"

namespace {
const char* const AUTOSAVE_LABELS[6] = {"Off", "1 minute", "2 minutes", "5 minutes", "10 minutes", "15 minutes"};
} // namespace

bool draw_autosave_interval() {
    int shown = 0;  // an interval outside the offered set shows as "Off"
    for (int i = 0; i < 6; ++i) {
        if (AUTOSAVE_CHOICES[i] == g_autosave_minutes) shown = i;
    }
    bool changed = false;
    if (ImGui::BeginCombo("Autosave interval", AUTOSAVE_LABELS[shown])) {
        for (int i = 0; i < 6; ++i) {
            if (ImGui::Selectable(AUTOSAVE_LABELS[i], i == shown)) {
                changed = g_autosave_minutes != AUTOSAVE_CHOICES[i];
                g_autosave_minutes = AUTOSAVE_CHOICES[i];
            }
            if (i == shown) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    return changed;
}
