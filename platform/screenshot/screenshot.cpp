/*
 * Encodes a 0xAARRGGBB picture as an 8-bit RGB PNG through libpng, and saves the 160 x 144 game
 * picture under the first free numbered name. screenshot_save builds each candidate name, creates
 * it exclusively, and hands the open stream to png_write_rgb; a failed write removes the partial
 * file and leaves errno set.
 */
#include "platform/screenshot/screenshot.h"
#include "core/utf8_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <vector>

namespace {
constexpr int PICTURE_W = 160;
constexpr int PICTURE_H = 144;
}  // namespace

bool png_write_rgb(FILE* file, const uint32_t* pixels, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Rows are converted before libpng's error handling can jump, so nothing
    // with a destructor lives across the jump.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    // Alpha is dropped: 0xFF123456 becomes the bytes 0x12, 0x34, 0x56.
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        rgb[3 * i] = uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = uint8_t(pixels[i]);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows[size_t(y)] = rgb.data() + size_t(y) * size_t(width) * 3;

    // setjmp returns nonzero when libpng later reports an error; both structs are then freed and
    // the write fails.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool screenshot_save(const char* dir, const uint32_t* picture, char* path, size_t path_size) {
    if (!picture || !path || path_size == 0) return false;
    if (!dir) dir = "";
    for (int n = 1; n <= SCREENSHOT_MAX_NUMBER; ++n) {
        const int len = std::snprintf(path, path_size, "%sscreenshot-%04d.png", dir, n);
        // A name cut short by path_size, or a formatting error, ends the search rather than
        // creating a wrong file.
        if (len < 0 || size_t(len) >= path_size) break;
        // "x": created only when the name is free, atomically.
        FILE* f = utf8_fopen(path, "wbx");
        if (!f) {
            // Only a taken name moves on to the next number; any other failure stops.
            if (errno == EEXIST) continue;
            break;
        }
        bool ok = png_write_rgb(f, picture, PICTURE_W, PICTURE_H);
        // Both flush and close run even after a failed write, so the stream is always closed.
        ok = std::fflush(f) == 0 && ok;
        ok = std::fclose(f) == 0 && ok;
        if (!ok) {
            // errno is kept across the removal so the caller sees the write's reason.
            const int error = errno;
            utf8_remove(path);
            errno = error;
        }
        return ok;
    }
    if (errno == EEXIST) errno = ENFILE;  // every number is taken
    // An empty path means no file was written.
    path[0] = '\0';
    return false;
}
