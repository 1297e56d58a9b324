#include "platform/sdl/gui_font.h"

#ifdef QUARNEL_GUI_FONT_FILE
// The file itself, assembled into read-only data at build time. Windows'
// object format has no section stack: there the assembler goes back to the
// code section, where the compiler left it.
#ifdef _WIN32
#define FONT_SECTION ".section .rdata,\"dr\"\n"
#define FONT_SECTION_END ".text\n"
#else
#define FONT_SECTION ".pushsection .rodata\n"
#define FONT_SECTION_END ".popsection\n"
#endif
__asm__(FONT_SECTION
        ".balign 16\n"
        ".globl quarnel_gui_font_begin\n"
        "quarnel_gui_font_begin:\n"
        ".incbin \"" QUARNEL_GUI_FONT_FILE "\"\n"
        ".globl quarnel_gui_font_end\n"
        "quarnel_gui_font_end:\n"
        FONT_SECTION_END);
extern "C" const unsigned char quarnel_gui_font_begin[];
extern "C" const unsigned char quarnel_gui_font_end[];

const unsigned char* gui_font_data(size_t* size) {
    *size = size_t(quarnel_gui_font_end - quarnel_gui_font_begin);
    return quarnel_gui_font_begin;
}
#else
const unsigned char* gui_font_data(size_t* size) {
    *size = 0;
    return nullptr;
}
#endif
