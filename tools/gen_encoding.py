#!/usr/bin/env python3
"""Writes src/html/encoding/charset_data.cpp: the WHATWG Encoding Standard's encoding
names, labels, single-byte indexes and packed double-byte indexes for
html/charset and html/gb18030.

Layout (checked below while generating):
  * Names: the 40 names run together, with a start offset and a length per id.
  * Labels: the 228 labels in lower case, sorted by byte value, run together,
    with start offset, length and encoding index (id - 1) per label.
  * Single-byte indexes: 27 tables of 128 u16 code points (byte 0x80 + k);
    0 marks an empty entry (no index maps a byte to U+0000).
  * Double-byte indexes (jis0208, jis0212, EUC-KR, Big5, gb18030) are packed
    as a byte stream that html/charset unpacks into a table indexed by pointer
    the first time the index is needed. The stream walks the pointers from 0
    and keeps the last code point of two planes (the BMP, starting at 0, and
    plane 2, starting at U+20000); the current plane starts as the BMP:
      00-3F        n = b + 1 entries, each the plane's last code point + 1
      40-5D        n = b - 0x3F empty entries
      5E hi lo     one entry: the plane's base + (hi << 8 | lo)
      5F           switch to the other plane (no entry)
      60-7F lo     one entry: last + the 13-bit signed value (b & 0x1F) << 8 | lo
      80-FF        one entry: last + the 7-bit signed value b & 0x7F
    Empty entries after the last stream entry are implied.
  * gb18030 ranges: the 206 ranges below pointer 189000 as u16 pairs (pointer,
    code point); the last range (189000, U+10000) is applied by formula.

Usage: tools/gen_encoding.py [data dir] [output.cpp]
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DATA_DEFAULT = os.path.join(ROOT, "..", "shared", "data", "whatwg-encoding")
OUT_DEFAULT = os.path.join(ROOT, "src", "html", "encoding", "charset_data.cpp")

# Encoding ids 1..40 in this system's order.
NAMES = [
    "UTF-8", "UTF-16LE", "UTF-16BE", "IBM866", "ISO-8859-10", "ISO-8859-13",
    "ISO-8859-14", "ISO-8859-15", "ISO-8859-16", "ISO-8859-2", "ISO-8859-3",
    "ISO-8859-4", "ISO-8859-5", "ISO-8859-6", "ISO-8859-7", "ISO-8859-8",
    "KOI8-R", "KOI8-U", "macintosh", "windows-1250", "windows-1251",
    "windows-1252", "windows-1253", "windows-1254", "windows-1255",
    "windows-1256", "windows-1257", "windows-1258", "windows-874",
    "x-mac-cyrillic", "Big5", "EUC-JP", "EUC-KR", "Shift_JIS", "ISO-2022-JP",
    "GBK", "gb18030", "x-user-defined", "replacement", "ISO-8859-8-I",
]
# Single-byte tables 0..26 are ids 4..30; ISO-8859-8-I (id 40) shares table 12.
SINGLE_IDS = list(range(4, 31))

# Double-byte indexes: (index name, C++ name, row length, plane-2 allowed).
MULTI = [
    ("jis0208", "jis0208", 94, 11280),
    ("jis0212", "jis0212", 94, 8836),
    ("euc-kr", "euckr", 190, 23940),
    ("big5", "big5", 157, 19782),
    ("gb18030", "gb18030", 190, 23940),
]


def pack(v):
    """Packs an index (list of code points or None) as described above."""
    out = bytearray()
    last = [0, 0x20000]
    plane = 0
    n = len(v)
    while n and v[n - 1] is None:
        n -= 1
    i = 0
    while i < n:
        if v[i] is None:
            j = i
            while j < n and v[j] is None and j - i < 30:
                j += 1
            out.append(0x40 + (j - i - 1))
            i = j
            continue
        p = 1 if v[i] > 0xFFFF else 0
        if p == 1 and v[i] >> 16 != 2:
            raise SystemExit("code point outside the BMP and plane 2: %x" % v[i])
        if p != plane:
            out.append(0x5F)
            plane = p
        j = i
        while j < n and j - i < 64 and v[j] is not None and v[j] == last[plane] + 1 + (j - i):
            j += 1
        if j > i:
            out.append(j - i - 1)
            last[plane] = v[j - 1]
            i = j
            continue
        d = v[i] - last[plane]
        if -64 <= d < 64:
            out.append(0x80 | (d & 0x7F))
        elif -4096 <= d < 4096:
            x = d & 0x1FFF
            out += bytes([0x60 | (x >> 8), x & 0xFF])
        else:
            low = v[i] & 0xFFFF
            out += bytes([0x5E, low >> 8, low & 0xFF])
        last[plane] = v[i]
        i += 1
    return bytes(out)


def unpack(b, size):
    """The reverse of pack(), as html/charset runs it."""
    v = [None] * size
    last = [0, 0x20000]
    plane = 0
    pos = 0
    i = 0
    while i < len(b):
        c = b[i]
        i += 1
        if c < 0x40:
            for _ in range(c + 1):
                last[plane] += 1
                v[pos] = last[plane]
                pos += 1
            continue
        if c < 0x5E:
            pos += c - 0x3F
            continue
        if c == 0x5F:
            plane ^= 1
            continue
        if c == 0x5E:
            last[plane] = (0x20000 if plane else 0) + (b[i] << 8 | b[i + 1])
            i += 2
        elif c < 0x80:
            x = (c & 0x1F) << 8 | b[i]
            i += 1
            if x & 0x1000:
                x -= 0x2000
            last[plane] += x
        else:
            x = c & 0x7F
            if x & 0x40:
                x -= 0x80
            last[plane] += x
        v[pos] = last[plane]
        pos += 1
    return v


def c_bytes(data, per_line=20, indent="    "):
    lines = []
    for k in range(0, len(data), per_line):
        lines.append(indent + ", ".join(str(x) for x in data[k:k + per_line]) + ",")
    return "\n".join(lines)


def c_string(s, width=72):
    lines = []
    for k in range(0, len(s), width):
        lines.append('    "' + s[k:k + width] + '"')
    return "\n".join(lines)


def main():
    data_dir = sys.argv[1] if len(sys.argv) > 1 else DATA_DEFAULT
    out_path = sys.argv[2] if len(sys.argv) > 2 else OUT_DEFAULT
    encodings = json.load(open(os.path.join(data_dir, "encodings.json")))
    indexes = json.load(open(os.path.join(data_dir, "indexes.json")))

    # Names.
    name_ids = {name: k + 1 for k, name in enumerate(NAMES)}
    std_names = [e["name"] for g in encodings for e in g["encodings"]]
    if sorted(std_names) != sorted(NAMES):
        raise SystemExit("encoding names differ from the standard's")
    name_str = "".join(NAMES)
    name_off = []
    off = 0
    for name in NAMES:
        name_off.append(off)
        off += len(name)

    # Labels.
    labels = []
    for g in encodings:
        for e in g["encodings"]:
            for label in e["labels"]:
                if label != label.lower() or not label.isascii():
                    raise SystemExit("label not lower-case ASCII: " + label)
                labels.append((label.encode("ascii"), name_ids[e["name"]] - 1))
    labels.sort()
    if len(labels) != 228 or len(set(l for l, _ in labels)) != 228:
        raise SystemExit("expected 228 distinct labels, got %d" % len(labels))
    label_str = b"".join(l for l, _ in labels).decode("ascii")
    label_off = []
    off = 0
    for l, _ in labels:
        label_off.append(off)
        off += len(l)

    # Single-byte tables.
    single = []
    for id_ in SINGLE_IDS:
        key = NAMES[id_ - 1].lower()
        t = indexes[key]
        if len(t) != 128 or any(c == 0 or (c is not None and c > 0xFFFF) for c in t):
            raise SystemExit("unexpected single-byte index " + key)
        single.append([c or 0 for c in t])
    table_of = [0xFF] * 40
    for k, id_ in enumerate(SINGLE_IDS):
        table_of[id_ - 1] = k
    table_of[40 - 1] = 12

    # Double-byte indexes.
    packed = {}
    for key, cname, _row, size in MULTI:
        v = indexes[key]
        if len(v) > size:
            raise SystemExit("index %s longer than %d" % (key, size))
        v = v + [None] * (size - len(v))
        if any(c == 0 for c in v):
            raise SystemExit("index %s maps to U+0000" % key)
        b = pack(v)
        if unpack(b, size) != v:
            raise SystemExit("packing of %s does not round-trip" % key)
        packed[cname] = (b, size)

    # gb18030 ranges: all but the last below 0x10000 and 189000, the last fixed.
    ranges = indexes["gb18030-ranges"]
    if len(ranges) != 207 or ranges[-1] != [189000, 0x10000] or ranges[0] != [0, 0x80]:
        raise SystemExit("unexpected gb18030 ranges")
    for p, c in ranges[:-1]:
        if p > 0xFFFF or c > 0xFFFF:
            raise SystemExit("gb18030 range does not fit u16")

    # The reverse maps that html/charset builds must have the sizes it expects.
    def distinct(v, keep):
        return len(set(c for p, c in enumerate(v) if c is not None and keep(p)))
    rev = {
        "sjis": distinct(indexes["jis0208"], lambda p: not (8272 <= p <= 8835)),
        "jis0208": distinct(indexes["jis0208"], lambda p: True),
        "euckr": distinct(indexes["euc-kr"], lambda p: True),
        "big5": distinct(indexes["big5"], lambda p: p >= 5024),
    }
    expect = {"sjis": 7326, "jis0208": 7326, "euckr": 17048, "big5": 14653}
    if rev != expect:
        raise SystemExit("reverse map sizes differ: %r" % rev)

    total = 0
    o = []
    o.append("// Generated by tools/gen_encoding.py from ../shared/data/whatwg-encoding "
             "(encodings.json, indexes.json); do not edit.")
    o.append("// The WHATWG encodings' names, labels and indexes; the double-byte indexes")
    o.append("// are packed (see the generator) and unpacked by html/charset on first use.")
    o.append('#include "html/encoding/charset_internal.h"')
    o.append("")
    o.append("namespace charset {")
    o.append("")
    o.append("const char name_bytes[] =")
    o.append(c_string(name_str) + ";")
    o.append("const uint16_t name_start[40] = {")
    o.append(c_bytes(name_off) + "\n};")
    o.append("const uint8_t name_len[40] = {")
    o.append(c_bytes([len(n) for n in NAMES]) + "\n};")
    total += len(name_str) + 1 + 80
    o.append("")
    o.append("const char label_bytes[] =")
    o.append(c_string(label_str) + ";")
    o.append("const uint16_t label_start[%d] = {" % len(labels))
    o.append(c_bytes(label_off, 16) + "\n};")
    o.append("const uint8_t label_len[%d] = {" % len(labels))
    o.append(c_bytes([len(l) for l, _ in labels]) + "\n};")
    o.append("const uint8_t label_enc[%d] = {" % len(labels))
    o.append(c_bytes([e for _, e in labels]) + "\n};")
    total += len(label_str) + 1 + len(labels) * 4
    o.append("")
    o.append("const uint8_t onebyte_table_of[40] = {")
    o.append(c_bytes(table_of) + "\n};")
    o.append("const uint16_t onebyte_tables[27][128] = {")
    for k, t in enumerate(single):
        o.append("    {  // %s" % NAMES[SINGLE_IDS[k] - 1])
        o.append(c_bytes(t, 12, "        "))
        o.append("    },")
    o.append("};")
    total += 40 + 27 * 128 * 2
    o.append("")
    for key, cname, _row, size in MULTI:
        b, _ = packed[cname]
        o.append("const uint8_t %s_packed[%d] = {" % (cname, len(b)))
        o.append(c_bytes(list(b)))
        o.append("};")
        o.append("const uint32_t %s_packed_len = %d;" % (cname, len(b)))
        o.append("")
        total += len(b)
    o.append("const uint16_t gb_range_ptr[%d] = {" % (len(ranges) - 1))
    o.append(c_bytes([p for p, _ in ranges[:-1]], 16) + "\n};")
    o.append("const uint16_t gb_range_cp[%d] = {" % (len(ranges) - 1))
    o.append(c_bytes([c for _, c in ranges[:-1]], 16) + "\n};")
    total += (len(ranges) - 1) * 4
    o.append("")
    o.append("}  // namespace charset")
    o.append("")
    with open(out_path, "w") as f:
        f.write("\n".join(o))
    sizes = ", ".join("%s %d" % (c, len(packed[c][0])) for _, c, _, _ in MULTI)
    print("wrote %s: about %d bytes of tables (packed: %s)" % (out_path, total, sizes))


if __name__ == "__main__":
    main()
