// "bindings.cfg": one setting per text line, "keyword value...". The reader
// takes what it recognises and skips everything else line by line; the
// writer replaces the file whole.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/menu_gui.h"
#include "gui/settings/menu_gui_settings.h"
#include "gui/settings/remembered_places.h"
#include "core/utf8_file.h"

namespace {
constexpr char SETTINGS_NAME[] = "bindings.cfg";
constexpr size_t PATH_SIZE = 512;
constexpr int LINE_SIZE = 128;

char g_settings_path[PATH_SIZE] = "bindings.cfg";
uint32_t prev_hash = 0;
// The file being read had a "menu_opened" line.
bool g_menu_opened_read = false;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* skip_blanks(const char* p) {
    while (is_blank(*p)) ++p;
    return p;
}

// `line` must begin with `keyword`; returns the text after it or null.
const char* after_keyword(const char* line, const char* keyword) {
    size_t n = std::strlen(keyword);
    return std::strncmp(line, keyword, n) == 0 ? line + n : nullptr;
}

// One signed decimal number after optional blanks, as "%d" reads it. A
// number beyond 32 bits is refused rather than wrapped.
bool read_int(const char** cursor, int32_t* out) {
    const char* p = skip_blanks(*cursor);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        if (value > 2147483648LL) return false;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return false;
    *out = static_cast<int32_t>(value);
    *cursor = p;
    return true;
}

// Reads "keyword %d %d ..." into `out`; returns how many numbers were read.
int scan_ints(const char* line, const char* keyword, int32_t* out, int count) {
    const char* p = after_keyword(line, keyword);
    if (!p) return 0;
    int read = 0;
    while (read < count && read_int(&p, &out[read])) ++read;
    return read;
}

bool scan_int(const char* line, const char* keyword, int32_t* out) { return scan_ints(line, keyword, out, 1) == 1; }

bool scan_float(const char* line, const char* keyword, float* out) {
    const char* p = after_keyword(line, keyword);
    if (!p) return false;
    p = skip_blanks(p);
    char* end = nullptr;
    float value = std::strtof(p, &end);
    if (end == p) return false;
    *out = value;
    return true;
}

bool is_autosave_choice(int32_t minutes) {
    for (int choice : AUTOSAVE_CHOICES) {
        if (choice == minutes) return true;
    }
    return false;
}

void apply_extra_item(const char* line, const char* keyword, int32_t* item) {
    int32_t v;
    if (scan_int(line, keyword, &v) && menu_gui_valid_extra_item(v)) *item = v;
}

// True for the line "console NAME", blanks around NAME allowed.
bool console_line(const char* line, const char* name) {
    const char* p = after_keyword(line, "console");
    if (!p || (*p != ' ' && *p != '\t')) return false;
    p += std::strspn(p, " \t");
    const size_t n = std::strlen(name);
    if (std::strncmp(p, name, n) != 0) return false;
    p += n;
    return p[std::strspn(p, " \t\r\n")] == '\0';
}

// "hotkey NAME KEY MODS": a hotkey by its keyword, so the table may grow;
// files from before hotkeys were kept have none and keep the defaults.
void apply_hotkey_line(const char* line) {
    const char* p = after_keyword(line, "hotkey ");
    if (!p) return;
    p = skip_blanks(p);
    for (int h = 0; h < HOTKEY_COUNT; ++h) {
        const char* rest = after_keyword(p, hotkey_keywords[h]);
        if (!rest || !is_blank(*rest)) continue;
        int32_t v[2];
        if (scan_ints(rest, "", v, 2) != 2) return;
        const bool key_ok = v[0] == -1 || (v[0] >= 0 && v[0] < 512);
        if (key_ok && v[1] >= 0 && (v[1] & ~HOTKEY_MODS) == 0) g_hotkeys[h] = HotkeyBind{v[0], v[1]};
        return;
    }
}

// The Reset question and pausing on focus loss; older files lack them.
void apply_pause_and_reset_line(const char* line) {
    int32_t v;
    if (scan_int(line, "confirm_reset", &v) && (v == 0 || v == 1)) g_confirm_reset = static_cast<uint8_t>(v);
    if (scan_int(line, "pause_on_focus_loss", &v) && (v == 0 || v == 1))
        g_pause_on_focus_loss = static_cast<uint8_t>(v);
}

void write_hotkeys(FILE* f) {
    for (int h = 0; h < HOTKEY_COUNT; ++h)
        std::fprintf(f, "hotkey %s %d %d\n", hotkey_keywords[h], g_hotkeys[h].key, g_hotkeys[h].mods);
    std::fprintf(f, "confirm_reset %d\n", g_confirm_reset);
    std::fprintf(f, "pause_on_focus_loss %d\n", g_pause_on_focus_loss);
}

void apply_line(const char* line) {
    apply_hotkey_line(line);
    apply_pause_and_reset_line(line);
    int32_t v[5];
    float f;

    // Bindings and the dead zone: at most one of these per line.
    if (scan_ints(line, "key", v, 3) == 3 && v[0] >= 0 && v[0] < MENU_GB_BUTTONS) {
        g_key_binds[v[0]] = MenuKeyBind{{v[1], v[2]}};
    } else if (scan_ints(line, "pad", v, 5) == 5 && v[0] >= 0 && v[0] < MENU_GB_BUTTONS) {
        g_pad_binds[v[0]] = MenuPadBind{{v[1], v[2]}, v[3], v[4]};
    } else if (scan_float(line, "deadzone", &f)) {
        // The input code scales the fraction to a 16-bit axis threshold; a
        // value outside 0..1 (or not a number) would not convert safely.
        if (std::isfinite(f) && f >= 0.0f && f <= 1.0f) g_deadzone = f;
    }

    // Extra item buttons, each line on its own.
    if (scan_int(line, "extra_items_enabled", &v[0]) && (v[0] == 0 || v[0] == 1)) {
        g_extra_items_enabled = static_cast<uint8_t>(v[0]);
    }
    if (scan_int(line, "extra_items_indicators", &v[0]) && (v[0] == 0 || v[0] == 1)) {
        g_extra_indicators = static_cast<uint8_t>(v[0]);
    }
    apply_extra_item(line, "extra_x_item", &g_extra_x_item);
    apply_extra_item(line, "extra_y_item", &g_extra_y_item);
    apply_extra_item(line, "extra_r_item", &g_extra_r_item);
    apply_extra_item(line, "extra_l_item", &g_extra_l_item);
    // Rewind on/off, written after the settings above; older files lack it.
    if (scan_int(line, "rewind", &v[0]) && (v[0] == 0 || v[0] == 1)) g_rewind_enabled = static_cast<uint8_t>(v[0]);
    // Run-ahead and the sound device's latency, written after rewind.
    if (scan_int(line, "run_ahead", &v[0]) && v[0] >= 0 && v[0] <= MENU_RUN_AHEAD_MAX) g_run_ahead_frames = v[0];
    if (scan_int(line, "audio_latency", &v[0]) &&
        (v[0] == MENU_AUDIO_LATENCY_NORMAL || v[0] == MENU_AUDIO_LATENCY_LOW))
        g_audio_latency = v[0];
    if (scan_int(line, "text_size", &v[0]) && v[0] >= 0 && v[0] < TEXT_SIZE_CHOICES) g_text_size = v[0];
    if (console_line(line, "gbc")) g_console = MENU_CONSOLE_COLOUR;
    if (console_line(line, "gba")) g_console = MENU_CONSOLE_ADVANCE;
    if (scan_int(line, "menu_opened", &v[0]) && (v[0] == 0 || v[0] == 1)) {
        g_menu_opened = static_cast<uint8_t>(v[0]);
        g_menu_opened_read = true;
    }

    // Display, sound, speed and autosave: the first keyword that matches
    // with a value in range.
    int32_t n;
    if (scan_int(line, "scale", &n) && n >= 1 && n <= 8) {
        g_menu.scale = n;
    } else if (scan_int(line, "vsync", &n)) {
        g_menu.vsync = n != 0;
    } else if (scan_int(line, "filter", &n)) {
        g_menu.filter = n;
    } else if (scan_int(line, "lcd_grid", &n) && n >= 0 && n <= 2) {
        g_lcd_mode = n;
    } else if (scan_int(line, "palette", &n) && n >= 0 && n <= 3) {
        g_menu.palette = n;
    } else if (scan_int(line, "volume", &n) && n >= 0 && n <= 100) {
        g_menu.volume = n;
    } else if (scan_int(line, "speed", &n) && n >= 10 && n <= 500) {
        g_menu.speed_percent = n;
    } else if (scan_int(line, "show_fps", &n)) {
        g_menu.show_fps = n != 0;
    } else if (scan_int(line, "scanlines", &n)) {
        g_menu.scanlines = n != 0;
    } else if (scan_int(line, "auto_save", &n)) {
        // The older on/off form; a later autosave_minutes line refines it.
        g_autosave_minutes = n != 0 ? 5 : 0;
    } else if (scan_int(line, "autosave_minutes", &n) && is_autosave_choice(n)) {
        g_autosave_minutes = n;
    }
}

bool write_settings(FILE* f) {
    for (int i = 0; i < MENU_GB_BUTTONS; ++i) {
        const MenuKeyBind& k = g_key_binds[i];
        const MenuPadBind& p = g_pad_binds[i];
        std::fprintf(f, "key %d %d %d\n", i, k.key[0], k.key[1]);
        std::fprintf(f, "pad %d %d %d %d %d\n", i, p.button[0], p.button[1], p.axis, p.axis_dir);
    }
    std::fprintf(f, "deadzone %f\n", static_cast<double>(g_deadzone));
    std::fprintf(f, "scale %d\n", g_menu.scale);
    std::fprintf(f, "vsync %d\n", g_menu.vsync);
    std::fprintf(f, "filter %d\n", g_menu.filter);
    std::fprintf(f, "lcd_grid %d\n", g_lcd_mode);
    std::fprintf(f, "palette %d\n", g_menu.palette);
    std::fprintf(f, "volume %d\n", g_menu.volume);
    std::fprintf(f, "speed %d\n", g_menu.speed_percent);
    std::fprintf(f, "show_fps %d\n", g_menu.show_fps);
    std::fprintf(f, "scanlines %d\n", g_menu.scanlines);
    std::fprintf(f, "auto_save %d\n", g_autosave_minutes > 0 ? 1 : 0);
    std::fprintf(f, "autosave_minutes %d\n", g_autosave_minutes);
    std::fprintf(f, "extra_items_enabled %d\n", g_extra_items_enabled);
    std::fprintf(f, "extra_items_indicators %d\n", g_extra_indicators);
    std::fprintf(f, "extra_x_item %d\n", g_extra_x_item);
    std::fprintf(f, "extra_y_item %d\n", g_extra_y_item);
    std::fprintf(f, "extra_r_item %d\n", g_extra_r_item);
    std::fprintf(f, "extra_l_item %d\n", g_extra_l_item);
    std::fprintf(f, "rewind %d\n", g_rewind_enabled);
    std::fprintf(f, "run_ahead %d\n", g_run_ahead_frames);
    std::fprintf(f, "audio_latency %d\n", g_audio_latency);
    std::fprintf(f, "text_size %d\n", g_text_size);
    std::fprintf(f, "console %s\n", g_console == MENU_CONSOLE_ADVANCE ? "gba" : "gbc");
    std::fprintf(f, "menu_opened %d\n", g_menu_opened);
    write_hotkeys(f);
    remembered_places_write(f);
    return std::ferror(f) == 0;
}
} // namespace

void menu_gui_settings_forget_fingerprint() { prev_hash = 0; }

void menu_gui_settings_set_dir(const char* dir) {
    if (dir && *dir) {
        int n = std::snprintf(g_settings_path, PATH_SIZE, "%s%s", dir, SETTINGS_NAME);
        if (n > 0 && static_cast<size_t>(n) < PATH_SIZE) return;
    }
    std::snprintf(g_settings_path, PATH_SIZE, "%s", SETTINGS_NAME);
}

const char* menu_gui_settings_path() { return g_settings_path; }

bool menu_gui_settings_read(const char* path) {
    FILE* f = utf8_fopen(path, "r");
    if (!f) return false;
    // A line longer than the buffer arrives in pieces; each piece is judged
    // on its own, so an overlong line cannot spill into the next setting.
    char line[LINE_SIZE];
    g_menu_opened_read = false;
    while (std::fgets(line, sizeof line, f)) {
        if (remembered_places_line(line)) {
            // A remembered path may be longer than the buffer: its line is read whole.
            std::string whole = line;
            while (whole.back() != '\n' && std::fgets(line, sizeof line, f)) whole += line;
            remembered_places_read_line(whole.c_str());
            continue;
        }
        apply_line(line);
    }
    std::fclose(f);
    // A file from before the line existed belongs to someone who has used
    // the menu: the hint about F1 is for a first start.
    if (!g_menu_opened_read) g_menu_opened = 1;
    std::fprintf(stderr, "[MENU] Settings loaded from %s\n", path);
    return true;
}

bool menu_gui_settings_write(const char* path) {
    // Written beside the old file and renamed over it, so a failed write
    // leaves the previous settings in place.
    char tmp[PATH_SIZE + 8];
    std::snprintf(tmp, sizeof tmp, "%s.tmp", path);
    FILE* f = utf8_fopen(tmp, "w");
    if (!f) return false;
    bool ok = write_settings(f);
    ok = std::fclose(f) == 0 && ok;
    ok = ok && utf8_rename(tmp, path) == 0;
    if (!ok) {
        utf8_remove(tmp);
        return false;
    }
    std::fprintf(stderr, "[MENU] Settings saved to %s\n", path);
    return true;
}

void menu_gui_load_bindings() { menu_gui_settings_read(g_settings_path); }
void menu_gui_save_bindings() { menu_gui_settings_write(g_settings_path); }

uint32_t menu_gui_settings_fingerprint() {
    const int32_t values[] = {
        g_menu.scale,        g_menu.vsync,     g_menu.filter,     g_menu.palette,
        g_menu.volume,       g_menu.speed_percent, g_menu.show_fps, g_menu.scanlines,
        g_lcd_mode,          g_autosave_minutes,   g_extra_items_enabled, g_extra_indicators,
        g_extra_x_item,      g_extra_y_item,   g_extra_r_item,    g_extra_l_item,
    };
    uint32_t h = static_cast<uint32_t>(values[0]);
    for (size_t i = 1; i < sizeof values / sizeof values[0]; ++i) h = h * 31u + static_cast<uint32_t>(values[i]);
    return h;
}

bool menu_gui_settings_frame_end() {
    uint32_t h = menu_gui_settings_fingerprint();
    bool wrote = false;
    if (prev_hash != 0 && prev_hash != h) wrote = menu_gui_settings_write(g_settings_path);
    prev_hash = h;
    return wrote;
}
