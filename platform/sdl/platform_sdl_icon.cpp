// The window icon: the player's own icon (packaging/icons), built into the
// program as PNG bytes so a portable player needs no file beside it.
#include "platform/sdl/platform_sdl_internal.h"

#include <png.h>

#include <vector>

extern const unsigned char WINDOW_ICON_PNG[];
extern const size_t WINDOW_ICON_PNG_SIZE;

void sdl_set_window_icon(SDL_Window* window) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, WINDOW_ICON_PNG, WINDOW_ICON_PNG_SIZE)) return;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return;
    }
    const int width = int(image.width), height = int(image.height);
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                                SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, icon);  // SDL keeps its own copy
        SDL_FreeSurface(icon);
    }
}
