// The serial port. An internal-clock transfer shifts SB out over eight bit
// times and shifts in what the partner sends; with no partner the line stays
// high and 0xFF comes in. An external-clock transfer waits for a partner's
// clock, which never comes here.
#include "core/vexl.h"
#include "core/vexl_internal.h"

namespace {

// 8192 bits a second, or 262144 with the colour console's fast clock (SC
// bit 1). The serial clock is divided from the CPU's, so in CPU cycles a bit
// takes as long at either speed: double speed halves the time.
constexpr uint32_t BIT_CYCLES = 512;
constexpr uint32_t FAST_BIT_CYCLES = 16;

uint32_t transfer_cycles(uint8_t sc) { return 8 * ((sc & 0x02) ? FAST_BIT_CYCLES : BIT_CYCLES); }

bool internal_transfer(uint8_t sc) { return (sc & 0x81) == 0x81; }

void start(GBContext* ctx, uint32_t cycles) {
    ctx->serial_active = 1;
    ctx->serial_end = ctx->cycles + cycles;
    gb_events_changed(ctx);  // the completion is the devices' next event
}

} // namespace

void gb_serial_write_control(GBContext* ctx, uint8_t value) {
    ctx->io[IO_SC] = value;
    ctx->serial_active = 0;
    if (internal_transfer(value)) start(ctx, transfer_cycles(value));
}

void gb_serial_complete(GBContext* ctx) {
    ctx->serial_active = 0;
    const uint8_t sc = ctx->io[IO_SC];
    ctx->io[IO_SB] = ctx->callbacks.serial_transfer
                         ? ctx->callbacks.serial_transfer(ctx, ctx->io[IO_SB], (sc >> 1) & 1, 2000)
                         : 0xFF;
    ctx->io[IO_SC] = sc & 0x7F;
    ctx->io[IO_IF] |= 0x08;
}

uint32_t gb_serial_cycles_left(const GBContext* ctx) {
    if (!ctx->serial_active) return 0;
    const int32_t left = int32_t(ctx->serial_end - ctx->cycles);
    return left > 0 ? uint32_t(left) : 1;
}

void gb_serial_resume(GBContext* ctx, uint32_t left) {
    ctx->serial_active = 0;
    const uint8_t sc = ctx->io[IO_SC];
    if (!internal_transfer(sc)) return;
    const uint32_t whole = transfer_cycles(sc);
    start(ctx, left > 0 && left <= whole ? left : whole);
}
