// RIFF/WAVE writer for 16-bit stereo PCM, fields written little-endian.
#include "audio/wav_writer.h"
#include "core/utf8_file.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t HEADER_SIZE = 44;
constexpr uint32_t BYTES_PER_FRAME = 4;  // two 16-bit channels
// The RIFF size field counts everything after its own 8 bytes in 32 bits.
constexpr uint32_t MAX_FRAMES = (UINT32_MAX - (HEADER_SIZE - 8)) / BYTES_PER_FRAME;

void put_u16le(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put_u32le(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void put_tag(uint8_t* p, const char tag[5]) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(tag[i]);
}

}  // namespace

bool wav_write_header(FILE* file, uint32_t frames, uint32_t frames_per_second) {
    uint8_t h[HEADER_SIZE];
    uint32_t data_bytes = frames * BYTES_PER_FRAME;
    put_tag(h + 0, "RIFF");
    put_u32le(h + 4, data_bytes + HEADER_SIZE - 8);
    put_tag(h + 8, "WAVE");
    put_tag(h + 12, "fmt ");
    put_u32le(h + 16, 16);  // size of the format chunk
    put_u16le(h + 20, 1);   // PCM
    put_u16le(h + 22, 2);   // channels
    put_u32le(h + 24, frames_per_second);
    put_u32le(h + 28, frames_per_second * BYTES_PER_FRAME);
    put_u16le(h + 32, BYTES_PER_FRAME);
    put_u16le(h + 34, 16);  // bits per sample
    put_tag(h + 36, "data");
    put_u32le(h + 40, data_bytes);
    return std::fwrite(h, 1, HEADER_SIZE, file) == HEADER_SIZE;
}

struct WavWriter {
    FILE* file;
    uint32_t frames_per_second;
    uint32_t frames;
    uint32_t synced_frames;  // frames known to have reached the file
    bool failed;
};

WavWriter* wav_writer_open(const char* path, uint32_t frames_per_second) {
    if (!path) return nullptr;
    FILE* file = utf8_fopen(path, "wb");
    if (!file) return nullptr;
    auto* w = static_cast<WavWriter*>(std::calloc(1, sizeof(WavWriter)));
    if (!w || !wav_write_header(file, 0, frames_per_second)) {
        std::free(w);
        std::fclose(file);
        return nullptr;
    }
    w->file = file;
    w->frames_per_second = frames_per_second;
    return w;
}

bool wav_writer_add(WavWriter* w, int16_t left, int16_t right) {
    if (!w || w->failed) return false;
    if (w->frames >= MAX_FRAMES) return false;
    uint8_t frame[BYTES_PER_FRAME];
    put_u16le(frame, uint16_t(left));
    put_u16le(frame + 2, uint16_t(right));
    if (std::fwrite(frame, 1, BYTES_PER_FRAME, w->file) != BYTES_PER_FRAME) {
        w->failed = true;
        return false;
    }
    ++w->frames;
    return true;
}

uint32_t wav_writer_frames(const WavWriter* w) { return w ? w->frames : 0; }

namespace {

// Flushes the data; only then may the header count it.
bool flush_data(WavWriter* w) {
    if (!w->failed && std::fflush(w->file) == 0) w->synced_frames = w->frames;
    else w->failed = true;
    return !w->failed;
}

bool patch_header(WavWriter* w) {
    return std::fseek(w->file, 0, SEEK_SET) == 0 && wav_write_header(w->file, w->synced_frames, w->frames_per_second);
}

}  // namespace

bool wav_writer_sync(WavWriter* w) {
    if (!w || !flush_data(w)) return false;
    // Seeking back to the end also pushes the new header out to the file.
    if (!patch_header(w) || std::fseek(w->file, 0, SEEK_END) != 0) w->failed = true;
    return !w->failed;
}

bool wav_writer_close(WavWriter* w, uint32_t* header_frames) {
    if (!w) return false;
    bool ok = flush_data(w);
    ok = patch_header(w) && ok;
    ok = std::fclose(w->file) == 0 && ok;
    if (header_frames) *header_frames = w->synced_frames;
    std::free(w);
    return ok;
}
