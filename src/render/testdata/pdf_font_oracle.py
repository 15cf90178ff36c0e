#!/usr/bin/python3
"""Reads the embedded TrueType fonts of a PDF apart from the PDF library and
HarfBuzz: prints one JSON line per CID font with its glyph count (maxp), the
characters of its Windows Unicode cmap, the file's length, and the
characters whose glyph in the PDF's CIDToGIDMap (CID = Unicode, as the ToUnicode
map says) is not the glyph the font's own cmap gives them.
   pdf_font_oracle.py FILE.pdf"""
import json
import re
import struct
import sys
import zlib

data = open(sys.argv[1], "rb").read()
objects = {}
for m in re.finditer(rb"(\d+) 0 obj(.*?)endobj", data, re.S):
    objects[int(m.group(1))] = m.group(2)  # later updates replace earlier ones


def stream(num):
    body = objects[num]
    dict_part, _, rest = body.partition(b"stream")
    raw = rest.lstrip(b"\r\n")
    raw = raw[: raw.rfind(b"endstream")]
    length = re.search(rb"/Length (\d+)( 0 R)?", dict_part)
    n = int(length.group(1))
    if length.group(2):
        n = int(objects[n].strip())
    raw = raw[:n]
    return zlib.decompress(raw) if b"FlateDecode" in dict_part else raw


def ref(body, key):
    m = re.search(rb"/" + key + rb" (\d+) 0 R", body)
    return int(m.group(1)) if m else None


def cmap_of(font):
    tables = {}
    count = struct.unpack(">H", font[4:6])[0]
    for i in range(count):
        tag, _, off, length = struct.unpack(">4sIII", font[12 + 16 * i: 28 + 16 * i])
        tables[tag] = font[off: off + length]
    glyphs = struct.unpack(">H", tables[b"maxp"][4:6])[0]
    cmap = tables[b"cmap"]
    chars = {}
    for i in range(struct.unpack(">H", cmap[2:4])[0]):
        pid, eid, off = struct.unpack(">HHI", cmap[4 + 8 * i: 12 + 8 * i])
        sub = cmap[off:]
        fmt = struct.unpack(">H", sub[:2])[0]
        if (pid, eid) != (3, 1) or fmt != 4:
            continue
        segs = struct.unpack(">H", sub[6:8])[0] // 2
        ends = struct.unpack(">%dH" % segs, sub[14: 14 + 2 * segs])
        base = 16 + 2 * segs
        starts = struct.unpack(">%dH" % segs, sub[base: base + 2 * segs])
        deltas = struct.unpack(">%dh" % segs, sub[base + 2 * segs: base + 4 * segs])
        ro_at = base + 4 * segs
        offsets = struct.unpack(">%dH" % segs, sub[ro_at: ro_at + 2 * segs])
        for k in range(segs):
            for c in range(starts[k], ends[k] + 1):
                if c == 0xFFFF:
                    continue
                if offsets[k] == 0:
                    g = (c + deltas[k]) & 0xFFFF
                else:
                    at = ro_at + 2 * k + offsets[k] + 2 * (c - starts[k])
                    g = struct.unpack(">H", sub[at: at + 2])[0]
                    if g:
                        g = (g + deltas[k]) & 0xFFFF
                if g:
                    chars[c] = g
    return glyphs, chars


for num, body in sorted(objects.items()):
    if b"/CIDFontType2" not in body:
        continue
    descriptor = objects[ref(body, rb"FontDescriptor")]
    font = stream(ref(descriptor, rb"FontFile2"))
    glyphs, chars = cmap_of(font)
    gid_map = stream(ref(body, rb"CIDToGIDMap"))
    wrong = [c for c, g in chars.items()
             if 2 * c + 2 > len(gid_map) or struct.unpack(">H", gid_map[2 * c: 2 * c + 2])[0] != g]
    print(json.dumps({"glyphs": glyphs, "bytes": len(font),
                      "chars": "".join(chr(c) for c in sorted(chars)),
                      "wrong": "".join(chr(c) for c in sorted(wrong))}, ensure_ascii=False))
