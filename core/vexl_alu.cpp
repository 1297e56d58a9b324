// Arithmetic, flag and control helpers shared by the interpreter and the
// rest of the runtime. The 8-bit operations leave their result in A unless
// they return it.
#include "core/vexl.h"

namespace {

void set_flags(GBContext* ctx, bool z, bool n, bool h, bool c) {
    ctx->flag_z = z;
    ctx->flag_n = n;
    ctx->flag_h = h;
    ctx->flag_c = c;
}

} // namespace

void gb_add8(GBContext* ctx, uint8_t v) {
    unsigned sum = ctx->a + v;
    // Half carry comes from the low nibbles. For example, A = 0x0F and v = 0x01 give 0x10: H = 1,
    // C = 0, Z = 0.
    set_flags(ctx, uint8_t(sum) == 0, false, (ctx->a & 0xF) + (v & 0xF) > 0xF, sum > 0xFF);
    ctx->a = uint8_t(sum);
}

void gb_adc8(GBContext* ctx, uint8_t v) {
    unsigned carry = ctx->flag_c;
    unsigned sum = ctx->a + v + carry;
    // The carry-in joins both sums. For example, A = 0xFF, v = 0 and C = 1 give 0x100: Z, H and C
    // are all 1.
    set_flags(ctx, uint8_t(sum) == 0, false, (ctx->a & 0xF) + (v & 0xF) + carry > 0xF, sum > 0xFF);
    ctx->a = uint8_t(sum);
}

void gb_sub8(GBContext* ctx, uint8_t v) {
    // Flags come from the old A, exactly as CP sets them, before A is changed.
    gb_cp8(ctx, v);
    ctx->a = uint8_t(ctx->a - v);
}

void gb_sbc8(GBContext* ctx, uint8_t v) {
    int carry = ctx->flag_c;
    int diff = ctx->a - v - carry;
    // Signed arithmetic, so a negative value means a borrow. For example, A = 0, v = 0 and C = 1
    // give -1: A = 0xFF, H = 1, C = 1.
    set_flags(ctx, uint8_t(diff) == 0, true, (ctx->a & 0xF) - (v & 0xF) - carry < 0, diff < 0);
    ctx->a = uint8_t(diff);
}

void gb_and8(GBContext* ctx, uint8_t v) {
    ctx->a &= v;
    set_flags(ctx, ctx->a == 0, false, true, false);
}

void gb_or8(GBContext* ctx, uint8_t v) {
    ctx->a |= v;
    set_flags(ctx, ctx->a == 0, false, false, false);
}

void gb_xor8(GBContext* ctx, uint8_t v) {
    ctx->a ^= v;
    set_flags(ctx, ctx->a == 0, false, false, false);
}

void gb_cp8(GBContext* ctx, uint8_t v) {
    // For example, A = 0x10 and v = 0x01 set H (0 < 1) but not C.
    set_flags(ctx, ctx->a == v, true, (ctx->a & 0xF) < (v & 0xF), ctx->a < v);
}

uint8_t gb_inc8(GBContext* ctx, uint8_t v) {
    uint8_t r = uint8_t(v + 1);
    ctx->flag_z = r == 0;
    ctx->flag_n = 0;
    // INC and DEC leave C as it is. H is set on 0x0F to 0x10.
    ctx->flag_h = (v & 0xF) == 0xF;
    return r;
}

uint8_t gb_dec8(GBContext* ctx, uint8_t v) {
    uint8_t r = uint8_t(v - 1);
    ctx->flag_z = r == 0;
    ctx->flag_n = 1;
    ctx->flag_h = (v & 0xF) == 0;
    return r;
}

void gb_add16(GBContext* ctx, uint16_t v) {
    uint16_t hl = gb_hl(ctx);
    uint32_t sum = uint32_t(hl) + v;
    ctx->flag_n = 0;
    // Z is left as it is; H is the carry out of bit 11. For example, HL = 0x0FFF plus 1 sets H.
    ctx->flag_h = (hl & 0xFFF) + (v & 0xFFF) > 0xFFF;
    ctx->flag_c = sum > 0xFFFF;
    gb_set_hl(ctx, uint16_t(sum));
}

static uint16_t sp_plus_offset(GBContext* ctx, int8_t e) {
    uint8_t u = uint8_t(e);
    // Flags use the unsigned low byte even when e is negative. For example, SP = 0xFFF8 and e = -1
    // (0xFF) set both H and C, and the result is 0xFFF7.
    set_flags(ctx, false, false, (ctx->sp & 0xF) + (u & 0xF) > 0xF, (ctx->sp & 0xFF) + u > 0xFF);
    return uint16_t(ctx->sp + e);
}

void gb_add_sp(GBContext* ctx, int8_t e) { ctx->sp = sp_plus_offset(ctx, e); }

uint16_t gb_ld_hl_sp_n(GBContext* ctx, int8_t e) {
    uint16_t old = ctx->sp;
    gb_set_hl(ctx, sp_plus_offset(ctx, e));
    // SP itself is left unchanged, so this is the current SP.
    return old;
}

static uint8_t shifted(GBContext* ctx, uint8_t r, bool carry_out) {
    // N and H are cleared; C receives the bit shifted out.
    set_flags(ctx, r == 0, false, false, carry_out);
    return r;
}

uint8_t gb_rlc(GBContext* ctx, uint8_t v) { return shifted(ctx, uint8_t(v << 1 | v >> 7), v & 0x80); }
uint8_t gb_rrc(GBContext* ctx, uint8_t v) { return shifted(ctx, uint8_t(v >> 1 | v << 7), v & 0x01); }
// The arguments are evaluated before shifted() writes the flags, so the old carry is what enters
// bit 0.
uint8_t gb_rl(GBContext* ctx, uint8_t v) { return shifted(ctx, uint8_t(v << 1 | ctx->flag_c), v & 0x80); }
uint8_t gb_rr(GBContext* ctx, uint8_t v) { return shifted(ctx, uint8_t(v >> 1 | ctx->flag_c << 7), v & 0x01); }
uint8_t gb_sla(GBContext* ctx, uint8_t v) { return shifted(ctx, uint8_t(v << 1), v & 0x80); }
// Bit 7 is kept, which keeps the sign.
uint8_t gb_sra(GBContext* ctx, uint8_t v) { return shifted(ctx, uint8_t((v >> 1) | (v & 0x80)), v & 0x01); }
uint8_t gb_srl(GBContext* ctx, uint8_t v) { return shifted(ctx, uint8_t(v >> 1), v & 0x01); }
uint8_t gb_swap(GBContext* ctx, uint8_t v) { return shifted(ctx, uint8_t(v << 4 | v >> 4), false); }

void gb_bit(GBContext* ctx, int n, uint8_t v) {
    ctx->flag_z = !(v & (1 << n));
    ctx->flag_n = 0;
    // C is left as it is.
    ctx->flag_h = 1;
}

// The accumulator rotates always clear Z.
void gb_rlca(GBContext* ctx) { ctx->a = gb_rlc(ctx, ctx->a); ctx->flag_z = 0; }
void gb_rrca(GBContext* ctx) { ctx->a = gb_rrc(ctx, ctx->a); ctx->flag_z = 0; }
void gb_rla(GBContext* ctx) { ctx->a = gb_rl(ctx, ctx->a); ctx->flag_z = 0; }
void gb_rra(GBContext* ctx) { ctx->a = gb_rr(ctx, ctx->a); ctx->flag_z = 0; }

void gb_daa(GBContext* ctx) {
    unsigned a = ctx->a;
    if (!ctx->flag_n) {
        // After an addition, 6 is added when H is set or the low digit is above 9. For example,
        // 0x45 + 0x38 = 0x7D becomes 0x83.
        if (ctx->flag_h || (a & 0x0F) > 9) a += 6;
        if (ctx->flag_c) {
            a += 0x60;
        } else if (a > 0x9F) {
            a += 0x60;
            ctx->flag_c = 1;
        }
    } else {
        // After a subtraction only H and C decide the correction. C is never cleared by DAA.
        if (ctx->flag_h) a = (a - 6) & 0xFF;
        if (ctx->flag_c) a -= 0x60;
    }
    ctx->flag_h = 0;
    ctx->a = uint8_t(a);
    ctx->flag_z = ctx->a == 0;
}

uint16_t gb_ret(GBContext* ctx) {
    ctx->pc = gb_pop16(ctx);
    return ctx->pc;
}

uint16_t vexl_jump_hl(GBContext* ctx) {
    ctx->pc = gb_hl(ctx);
    return ctx->pc;
}

void gb_rst(GBContext* ctx, uint16_t vector) {
    // Pushes the current PC, then jumps to the vector.
    gb_push16(ctx, ctx->pc);
    ctx->pc = vector;
}
