// Parsing and applying the scripted input list, and the frame-dump list with
// its hash lines and PPM files. Both lists are parsed in place from the
// command-line text: no copy, no allocation.
#include "platform/script/input_script.h"

#include "core/frame_image.h"

#include <cctype>
#include <cstdio>
#include <cstring>

static InputScriptEntry g_input_script[INPUT_SCRIPT_MAX];
static int g_script_count = 0;
static int g_dump_frames[DUMP_FRAMES_MAX];
static int g_dump_count = 0;
static char g_screenshot_prefix[SCREENSHOT_PREFIX_SIZE] = "screenshot";

// Button-string letters (upper case only) and the active-low bit each clears.
struct ButtonLetter {
    char letter;
    uint8_t dpad_bit, button_bit;
};
static const ButtonLetter BUTTON_LETTERS[] = {
    {'U', 0x04, 0}, {'D', 0x08, 0}, {'L', 0x02, 0}, {'R', 0x01, 0},
    {'A', 0, 0x01}, {'B', 0, 0x02}, {'S', 0, 0x08}, {'T', 0, 0x04},
};

constexpr int BUTTON_TEXT_MAX = 15;

// An unsigned decimal number at `*p` within [*p, end), read like strtoul:
// leading white space, an optional sign (minus negates modulo 2^32), at least
// one digit. Values past 32 bits saturate. Advances `*p` past it.
static bool read_u32(const char** p, const char* end, uint32_t* out) {
    const char* s = *p;
    while (s < end && std::isspace(static_cast<unsigned char>(*s))) ++s;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) negative = *s++ == '-';
    if (s >= end || !std::isdigit(static_cast<unsigned char>(*s))) return false;
    uint64_t value = 0;
    for (; s < end && std::isdigit(static_cast<unsigned char>(*s)); ++s) {
        value = value * 10 + uint64_t(*s - '0');
        if (value > UINT32_MAX) value = UINT32_MAX + uint64_t(1);
    }
    if (value > UINT32_MAX) value = UINT32_MAX;
    *out = negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
    *p = s;
    return true;
}

// One "start:BUTTONS:duration" token in [s, end); the button text is 1 to 15
// characters other than ':'. Whatever follows the duration is ignored.
static bool parse_entry(const char* s, const char* end, uint32_t* start, char* text, uint32_t* duration) {
    if (!read_u32(&s, end, start) || s >= end || *s != ':') return false;
    ++s;
    int n = 0;
    while (s < end && *s != ':' && n < BUTTON_TEXT_MAX) text[n++] = *s++;
    text[n] = '\0';
    if (n == 0 || s >= end || *s != ':') return false;
    ++s;
    return read_u32(&s, end, duration);
}

// Calls `take(begin, end)` for each non-empty comma-separated token until it
// returns false.
template <typename Take>
static void for_each_token(const char* text, Take take) {
    const char* p = text;
    while (*p) {
        const char* end = p;
        while (*end && *end != ',') ++end;
        if (end > p && !take(p, end)) return;
        p = *end ? end + 1 : end;
    }
}

void input_script_parse(const char* text) {
    if (!text) return;
    g_script_count = 0;
    for_each_token(text, [](const char* begin, const char* end) {
        uint32_t start = 0, duration = 0;
        char buttons[BUTTON_TEXT_MAX + 1];
        if (!parse_entry(begin, end, &start, buttons, &duration)) return true;
        InputScriptEntry entry{start, duration, 0xFF, 0xFF};
        for (const char* c = buttons; *c; ++c)
            for (const ButtonLetter& b : BUTTON_LETTERS)
                if (*c == b.letter) {
                    entry.dpad = uint8_t(entry.dpad & ~b.dpad_bit);
                    entry.buttons = uint8_t(entry.buttons & ~b.button_bit);
                }
        g_input_script[g_script_count++] = entry;
        std::printf("[AUTO] Added input: Frame %u, Btns '%s', Dur %u\n", start, buttons, duration);
        return g_script_count < INPUT_SCRIPT_MAX;
    });
}

void input_script_apply(int frame, uint8_t* dpad, uint8_t* buttons) {
    for (int i = 0; i < g_script_count; ++i) {
        const InputScriptEntry& e = g_input_script[i];
        // Compared as signed 32-bit frame numbers; the end wraps like the
        // sum of two 32-bit counters.
        const int32_t start = int32_t(e.start_frame);
        const int32_t end = int32_t(e.start_frame + e.duration);
        if (start <= frame && end > frame) {
            *dpad = uint8_t(*dpad & e.dpad);
            *buttons = uint8_t(*buttons & e.buttons);
        }
    }
}

int input_script_count() { return g_script_count; }

const InputScriptEntry* input_script_entries() { return g_input_script; }

void dump_frames_parse(const char* text) {
    if (!text) return;
    g_dump_count = 0;
    for_each_token(text, [](const char* begin, const char* end) {
        uint32_t number = 0;
        if (!read_u32(&begin, end, &number)) number = 0;
        g_dump_frames[g_dump_count++] = int32_t(number);
        return g_dump_count < DUMP_FRAMES_MAX;
    });
}

void dump_frames_set_prefix(const char* prefix) {
    if (!prefix) return;
    std::strncpy(g_screenshot_prefix, prefix, sizeof g_screenshot_prefix - 1);
    g_screenshot_prefix[sizeof g_screenshot_prefix - 1] = '\0';
}

int dump_frames_count() { return g_dump_count; }

const int* dump_frames_list() { return g_dump_frames; }

const char* dump_frames_prefix() { return g_screenshot_prefix; }

void dump_frames_step(const uint32_t* pixels, int frame) {
    if (!pixels) return;
    for (int i = 0; i < g_dump_count; ++i) {
        if (g_dump_frames[i] != frame) continue;
        char name[128];
        std::snprintf(name, sizeof name, "%s_%05d.ppm", g_screenshot_prefix, frame);
        std::printf("[AUTO] Frame %d hash: %08X\n", frame, gb_frame_hash(pixels));
        // A file that cannot be written whole is not reported as saved.
        if (gb_write_ppm(name, pixels)) std::printf("[AUTO] Saved screenshot: %s\n", name);
    }
}
