// Streams 16-bit stereo PCM into a RIFF/WAVE file. The header is written
// with zero sizes at open and patched with the real sizes at close, so a file
// whose writer never closed still parses as an empty recording.
#pragma once

#include <cstdint>

struct WavWriter;

// Creates (or truncates) `path` and writes the 44-byte header. Null when the
// file cannot be created or written.
WavWriter* wav_writer_open(const char* path, uint32_t frames_per_second);
// Appends one frame, left then right. False on a write error or once the
// file has reached the format's 4 GiB size limit (the frame is dropped).
bool wav_writer_add(WavWriter* w, int16_t left, int16_t right);
// Patches the sizes in the header, closes the file and frees `w`. False if
// any write, the patch or the close failed, and for a null `w`.
bool wav_writer_close(WavWriter* w);
