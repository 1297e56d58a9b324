// Placeholder until the sound chip lands.
#include "audio/audio.h"
#include <cstdlib>
GBAudio* gb_audio_create() { auto* a = static_cast<GBAudio*>(std::calloc(1, sizeof(GBAudio))); if (a) a->cycles_per_sample = 95; return a; }
void gb_audio_destroy(GBAudio* a) { std::free(a); }
void gb_audio_reset(GBAudio*) {}
uint8_t gb_audio_read(GBContext*, uint16_t) { return 0xFF; }
void gb_audio_write(GBContext*, uint16_t, uint8_t) {}
void gb_audio_step(GBContext*, uint32_t) {}
void gb_audio_div_reset(GBAudio*) {}
size_t gb_audio_snapshot_size() { return 168; }
int gb_audio_snapshot_write(const GBAudio*, void*, size_t) { return 0; }
int gb_audio_snapshot_read(GBAudio*, const void*, size_t) { return 0; }
