// Scripted input and frame dumps for unattended runs: a list of timed button
// presses that adds to the live joypad, and a list of presented-frame numbers
// whose picture is hashed and written as a binary PPM. Main thread only.
//
// The command-line setters call input_script_parse, dump_frames_parse and
// dump_frames_set_prefix; each poll calls input_script_apply after keyboard
// and controller; each presented frame calls dump_frames_step after the frame
// counter has been incremented, on the core's own picture.
#pragma once

#include <cstdint>

constexpr int INPUT_SCRIPT_MAX = 100;
constexpr int DUMP_FRAMES_MAX = 100;
constexpr int SCREENSHOT_PREFIX_SIZE = 64;

struct InputScriptEntry {
    uint32_t start_frame;
    uint32_t duration;
    uint8_t dpad;     // active low: Right 0x01, Left 0x02, Up 0x04, Down 0x08
    uint8_t buttons;  // active low: A 0x01, B 0x02, Select 0x04, Start 0x08
};

// Replaces the list with the entries of `text`: "start:BUTTONS:duration"
// separated by commas, letters U D L R A B S(tart) T(select). Each stored
// entry is logged with "[AUTO] Added input: ..." on standard output; tokens
// that do not parse are skipped; at most 100 are kept. Null does nothing.
void input_script_parse(const char* text);
// ANDs every entry active on presented frame `frame` into the two joypad bytes.
void input_script_apply(int frame, uint8_t* dpad, uint8_t* buttons);
int input_script_count();
const InputScriptEntry* input_script_entries();

// Replaces the list with the comma-separated frame numbers of `text` (at most
// 100; a token without leading digits gives 0, which never matches). Null
// does nothing.
void dump_frames_parse(const char* text);
// Copies at most 63 characters; null does nothing. Initially "screenshot".
void dump_frames_set_prefix(const char* prefix);
int dump_frames_count();
const int* dump_frames_list();
const char* dump_frames_prefix();
// For each listed number equal to `frame`, in list order: logs the picture's
// hash and writes "<prefix>_<frame %05d>.ppm".
void dump_frames_step(const uint32_t* pixels, int frame);
