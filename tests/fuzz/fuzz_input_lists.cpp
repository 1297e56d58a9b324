// libFuzzer target for the `--input` and `--dump-frames` lists and the
// screenshot prefix: command-line text parsed in place. Any text must parse
// without a fault into at most 100 entries each; applying the script must
// only ever press buttons, and the prefix must stay a terminated string.
//
// Input layout: byte 0 picks what the text is given to (0 the input script,
// 1 the frame list, 2 the prefix, 3 all three), the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/script/input_script.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int what = data[0] & 3;
    // Command-line text ends at its first NUL.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    if (what == 0 || what == 3) {
        input_script_parse(text.c_str());
        const int count = input_script_count();
        require(count >= 0 && count <= INPUT_SCRIPT_MAX);
        const InputScriptEntry* entries = input_script_entries();
        for (int frame : {0, 1, 59, 60, 1000, -1, 2147483647}) {
            uint8_t dpad = 0xFF, buttons = 0xFF;
            input_script_apply(frame, &dpad, &buttons);
            uint8_t want_dpad = 0xFF, want_buttons = 0xFF;
            for (int i = 0; i < count; ++i) {
                want_dpad &= entries[i].dpad;
                want_buttons &= entries[i].buttons;
            }
            // Only buttons some entry names can be pressed.
            require((dpad | want_dpad) == dpad && (buttons | want_buttons) == buttons);
        }
    }
    if (what == 1 || what == 3) {
        dump_frames_parse(text.c_str());
        require(dump_frames_count() >= 0 && dump_frames_count() <= DUMP_FRAMES_MAX);
    }
    if (what == 2 || what == 3) {
        dump_frames_set_prefix(text.c_str());
        const char* prefix = dump_frames_prefix();
        require(std::strlen(prefix) < SCREENSHOT_PREFIX_SIZE);
        require(std::strncmp(prefix, text.c_str(), SCREENSHOT_PREFIX_SIZE - 1) == 0);
    }
    return 0;
}
