// Screenshots of the game picture as PNG files (through libpng) with
// numbered names that never replace an existing file. Plain C++ without SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Writes `width` x `height` pixels of 0xAARRGGBB as an 8-bit RGB PNG to an
// open stream. False when libpng reports an error.
bool png_write_rgb(FILE* file, const uint32_t* pixels, int width, int height);

// "screenshot-%04d.png" names, numbered from 1.
constexpr int SCREENSHOT_MAX_NUMBER = 9999;

// Saves the 160 x 144 picture as the first free "screenshot-NNNN.png" in
// `dir` (ending in a path separator; null or empty: the working directory),
// creating it exclusively so no existing file is ever overwritten. The path
// written goes into `path`. False when no name is free, the file cannot be
// created or the write fails (a partial file is removed); errno then says why.
bool screenshot_save(const char* dir, const uint32_t* picture, char* path, size_t path_size);
