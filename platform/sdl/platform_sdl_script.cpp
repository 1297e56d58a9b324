// The command-line setters for scripted input and frame dumps. The lists live
// in platform/script/input_script.*: the poll step applies the presses and each
// presented frame writes its dumps.
#include "platform/script/input_script.h"
#include "platform/platform_sdl.h"

void gb_platform_set_input_script(const char* text) { input_script_parse(text); }

void gb_platform_set_dump_frames(const char* text) { dump_frames_parse(text); }

void gb_platform_set_screenshot_prefix(const char* prefix) { dump_frames_set_prefix(prefix); }
