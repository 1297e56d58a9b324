// Streams 16-bit stereo PCM into a RIFF/WAVE file. The header is written
// with zero sizes at open and patched with the real sizes at close and at
// every wav_writer_sync, so a file whose writer never closed parses as the
// recording up to the last sync. The header never claims more frames than
// the file is known to hold.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes the 44-byte header for `frames` frames at the file's position.
bool wav_write_header(std::FILE* file, uint32_t frames, uint32_t frames_per_second = 44100);

struct WavWriter;

// Creates (or truncates) `path` and writes the 44-byte header. Null when the
// file cannot be created or written.
WavWriter* wav_writer_open(const char* path, uint32_t frames_per_second);
// Appends one frame, left then right. False on a write error or once the
// file has reached the format's 4 GiB size limit (the frame is dropped).
bool wav_writer_add(WavWriter* w, int16_t left, int16_t right);
// Frames accepted so far (a frame whose write failed is not counted).
uint32_t wav_writer_frames(const WavWriter* w);
// Pushes the buffered frames to the file and patches the header with their
// count, then goes back to the end. False (and the writer failed for good)
// when that does not work.
bool wav_writer_sync(WavWriter* w);
// Patches the sizes in the header, closes the file and frees `w`. After a
// failed write the header claims only the frames of the last successful
// sync. `header_frames`, when given, receives the count the header claims.
// False if any write, the patch or the close failed, and for a null `w`.
bool wav_writer_close(WavWriter* w, uint32_t* header_frames = nullptr);
