#!/usr/bin/env python3
"""Writes a colour-mode probe program for the CPU's lock-out from OAM, video
memory and the palette data ports, and reads its result picture.

  tools/memory_lock_probe.py rom SET OUT.gbc
  tools/memory_lock_probe.py read SET PICTURE.ppm

The program times one access at a time from a fixed point (the LY = LYC
interrupt ending a HALT, or the write that switches the LCD on), k M-cycles
later, for 20 values of k around each edge, and shows each result as one 8x8
cell: STAT rows by their mode bits (white to black by mode), read rows black
where the read gave 0xFF (locked), write rows black where the write landed.
SET picks the rows (see SETS): "edges" (the LCD switched on, a line's start,
the drawing period's start and end), "frame" (VBlank's start, line 0's
start, longer drawing periods), "fine" (the drawing period's end for each
SCX & 7, without and with an object at OAM X = 8), "fine_x0" and "fine_x13"
(objects at X = 0 and 13), and each of these with "_double" (the same in
double speed).
`read` prints each row as digits (0 = open or not landed, 1 = locked or
landed; STAT rows the order of their shades), so that the pictures of two
machines can be compared row by row, e.g. ours (gbrun --frames 900 --ppm)
against the cycle-accurate peer's (../shared/bench/retro_bench.c). Not a
test: the peer is a black box run only by hand.
"""
import sys

LINE = 0x40  # the line whose LY = LYC interrupt times most rows
SLED = 256   # NOPs before each access

# The rows of each set: (window, kind, SCX). A window is an LY = LYC line
# and the first k, or "on": the LCD switched on.
SETS = {
    "edges": [("on", "stat", 0), ("on", "read_oam", 0), ("on", "read_vram", 0),
              ("line", "stat", 0), ("line", "read_oam", 0), ("line", "write_oam", 0),
              ("draw_start", "stat", 0), ("draw_start", "read_vram", 0), ("draw_start", "write_vram", 0),
              ("draw_start", "read_pal", 0), ("draw_start", "write_pal", 0),
              ("draw_end", "stat", 0), ("draw_end", "read_vram", 0), ("draw_end", "write_vram", 0),
              ("draw_end", "read_oam", 0), ("draw_end", "write_oam", 0),
              ("draw_end", "read_pal", 0), ("draw_end", "write_pal", 0)],
    "frame": [("vblank", "stat", 0), ("vblank", "read_oam", 0), ("vblank", "write_oam", 0),
              ("line0", "stat", 0), ("line0", "read_oam", 0), ("line0", "write_oam", 0),
              ("line0", "read_vram", 0),
              ("draw_end", "stat", 5), ("draw_end", "read_vram", 5), ("draw_end", "write_vram", 5),
              ("draw_end", "read_oam", 5), ("draw_end", "read_pal", 5), ("draw_end", "write_pal", 5),
              ("draw_end", "stat", 7), ("draw_end", "read_vram", 7), ("draw_end", "write_pal", 7)],
}
# The drawing period's end for each fine scroll, without and with one object
# (OAM X given as a fourth field) on the timed line.
SETS["fine"] = ([("draw_end", "stat", scx) for scx in range(8)] +
                [("draw_end", "stat", scx, 8) for scx in range(8)])
SETS["fine_x0"] = ([("draw_end", "read_vram", scx) for scx in range(8)] +
                   [("draw_end", "stat", scx, 0) for scx in range(8)])
SETS["fine_x13"] = [("draw_end", "stat", scx, 13) for scx in range(8)]
SETS["double"] = SETS["edges"]
for name in ("frame", "fine", "fine_x0", "fine_x13"):
    SETS[name + "_double"] = SETS[name]
# Each window's LY = LYC line and first k, in normal and double speed.
WINDOWS = {
    "on": (None, 4, 22), "line": (LINE, 90, 200), "draw_start": (LINE, 0, 16), "draw_end": (LINE, 40, 100),
    "vblank": (143, 90, 200), "line0": (153, 90, 200),
}
ROWS = []
DOUBLE = False


class Asm:
    def __init__(self):
        self.rom = bytearray(0x8000)
        self.pc = 0

    def org(self, addr):
        self.pc = addr

    def emit(self, *bs):
        for b in bs:
            self.rom[self.pc] = b & 0xFF
            self.pc += 1

    def w(self, op, word):
        self.emit(op, word & 0xFF, word >> 8)


def build():
    a = Asm()
    logo = bytes.fromhex("ceed6666cc0d000b03730083000c000d0008111f8889000edccc6ee6ddddd999"
                         "bbbb67636e0eecccdddc999fbbb9333e")
    a.rom[0x104:0x134] = logo
    a.rom[0x134:0x13F] = b"LOCKPROBE\0\0"
    a.rom[0x143] = 0x80
    a.org(0x100)
    a.emit(0x00)
    a.w(0xC3, 0x2000)

    # Sleds: NOPs, the access (its memory access in its second M-cycle), RET.
    sleds = {}
    for i, (name, op) in enumerate((("read_de", 0x1A), ("write_de", 0x12), ("read_c", 0xF2), ("write_c", 0xE2))):
        sleds[name] = 0x1000 + i * 0x200
        a.org(sleds[name])
        for _ in range(SLED):
            a.emit(0x00)
        a.emit(op, 0xC9)
    # sync: waits out line B if in it, then halts until the next LY = LYC.
    SYNC = 0x1800
    a.org(SYNC)
    a.emit(0xF0, 0x44, 0xB8, 0x28, 0xFB)  # ldh a,(LY); cp b; jr z,-5
    a.emit(0xAF, 0xE0, 0x0F, 0x76, 0xC9)  # xor a; ldh (IF),a; halt; ret
    TRAMP = 0x1810
    a.org(TRAMP)
    a.emit(0xE9)  # jp (hl)
    WAIT_VBLANK_OFF = 0x1820
    a.org(WAIT_VBLANK_OFF)
    a.emit(0xF0, 0x44, 0xFE, 0x90, 0x20, 0xFA)  # ldh a,(LY); cp 144; jr nz,-6
    a.emit(0x3E, 0x11, 0xE0, 0x40, 0xC9)        # LCD off; ret

    a.org(0x2000)
    a.emit(0xF3)
    a.w(0x31, 0xDFF0)
    if DOUBLE:
        a.emit(0x3E, 0x01, 0xE0, 0x4D, 0x10, 0x00)  # KEY1 = 1; STOP: double speed
    a.w(0xCD, WAIT_VBLANK_OFF)

    def fill(addr, count, value):
        a.w(0x21, addr)
        a.w(0x01, count)
        loop = a.pc
        a.emit(0x3E, value, 0x22, 0x0B, 0x78, 0xB1)  # ld a,v; ld (hl+),a; dec bc; ld a,b; or c
        a.emit(0x20, (loop - (a.pc + 2)) & 0xFF)

    fill(0x8000, 0x2000, 0x00)
    fill(0xFE00, 0xA0, 0x00)
    fill(0xC000, 0x400, 0x00)
    fill(0x8FF0, 16, 0xFF)  # tile 0xFF black
    a.w(0x21, 0x8C00)       # tiles 0xC0-0xC7: shade = mode bits
    for t in range(8):
        m = t & 3
        for _ in range(8):
            for byte in (0xFF if m & 1 else 0, 0xFF if m & 2 else 0):
                a.emit(0x3E, byte, 0x22)
    a.emit(0x3E, 0x80, 0xE0, 0x68)  # BCPS: 0, advancing
    for byte in bytes.fromhex("ff7fb5564a290000") + bytes(56):
        a.emit(0x3E, byte, 0xE0, 0x69)
    a.emit(0x3E, 0x40, 0xE0, 0x41, 0x3E, 0x02, 0xE0, 0xFF)
    a.emit(0x3E, 0x91, 0xE0, 0x40)

    slots = {"write_vram": 0, "write_oam": 0, "write_pal": 0}
    readback = []
    for r, (window, kind, scx, *obj) in enumerate(ROWS):
        line, k0, k0_double = WINDOWS[window]
        if obj:
            # One object on the timed line: written, and shown, with the LCD off.
            a.w(0xCD, WAIT_VBLANK_OFF)
            a.emit(0x3E, LINE + 16, 0xEA, 0x98, 0xFE, 0x3E, obj[0], 0xEA, 0x99, 0xFE)
            a.emit(0x3E, 0x93, 0xE0, 0x40)
        for col in range(20):
            k = (k0_double if DOUBLE else k0) + col
            result = 0xC000 + r * 32 + col
            if kind == "stat":
                sled, target, creg = "read_c", 0, 0x41
            elif kind == "read_oam":
                sled, target, creg = "read_de", 0xFE9C, 0
            elif kind == "read_vram":
                sled, target, creg = "read_de", 0x9C00, 0
            elif kind == "read_pal":
                sled, target, creg = "read_c", 0, 0x69
            elif kind == "write_oam":
                sled, target, creg = "write_de", 0xFE00 + slots[kind], 0
            elif kind == "write_vram":
                sled, target, creg = "write_de", 0x9C20 + slots[kind], 0
            else:
                sled, target, creg = "write_c", 0, 0x69
            a.w(0x11, target)
            a.emit(0x0E, creg)
            a.emit(0x3E, scx, 0xE0, 0x43)
            if kind == "read_pal":
                a.emit(0x3E, 63, 0xE0, 0x68)
            if kind == "write_pal":
                a.emit(0x3E, 8 + slots[kind], 0xE0, 0x68)
            if kind.startswith("write"):
                readback.append((kind, target, 8 + slots[kind], result))
                slots[kind] += 1
            a.w(0x21, sleds[sled] + SLED - k)
            if window == "on":
                a.w(0xCD, WAIT_VBLANK_OFF)
                a.emit(0x3E, 0x91, 0xE0, 0x40)  # on; the access k + 9 M-cycles after
            else:
                a.emit(0x06, line, 0x78, 0xE0, 0x45)  # ld b,line; ld a,b; ldh (LYC),a
                a.w(0xCD, SYNC)
                a.emit(0x3E, 0xFF)
            a.w(0xCD, TRAMP)
            if not kind.startswith("write"):
                a.w(0xEA, result)
        if obj:
            a.w(0xCD, WAIT_VBLANK_OFF)
            a.emit(0xAF, 0xEA, 0x98, 0xFE, 0x3E, 0x91, 0xE0, 0x40)
    a.w(0xCD, WAIT_VBLANK_OFF)
    for kind, target, index, result in readback:
        if kind == "write_pal":
            a.emit(0x3E, index, 0xE0, 0x68, 0xF0, 0x69)
        else:
            a.w(0xFA, target)
        a.w(0xEA, result)
    # The results become the background map.
    a.w(0x21, 0x9800)
    a.w(0x11, 0xC000)
    a.w(0x01, 18 * 32)
    loop = a.pc
    a.emit(0x1A, 0x13, 0x22, 0x0B, 0x78, 0xB1)
    a.emit(0x20, (loop - (a.pc + 2)) & 0xFF)
    a.emit(0x3E, 0x91, 0xE0, 0x40)
    a.emit(0x18, 0xFE)
    assert a.pc < 0x8000
    a.rom[0x14D] = (-sum(a.rom[0x134:0x14D]) - 25) & 0xFF
    return bytes(a.rom)


def read(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    w = int(fields[1])
    pixel = lambda x, y: data[pos + (y * w + x) * 3:pos + (y * w + x) * 3 + 3]
    levels = sorted({sum(pixel(c * 8 + 4, r * 8 + 4)) for r in range(18) for c in range(20)}, reverse=True)
    rank = {v: i for i, v in enumerate(levels)}
    for r, (window, kind, scx, *obj) in enumerate(ROWS):
        cells = []
        for c in range(20):
            v = rank[sum(pixel(c * 8 + 4, r * 8 + 4))]
            if kind != "stat":
                v = 1 if v else 0
            cells.append(str(v))
        k0 = WINDOWS[window][2 if DOUBLE else 1]
        x = f" obj x={obj[0]:3}" if obj else ""
        print(f"{window:10} {kind:10} scx={scx}{x} k={k0:3}+ {''.join(cells)}")


if __name__ == "__main__":
    ROWS = SETS[sys.argv[2]]
    DOUBLE = sys.argv[2].endswith("double")
    if sys.argv[1] == "rom":
        open(sys.argv[3], "wb").write(build())
    else:
        read(sys.argv[3])
