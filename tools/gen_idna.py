#!/usr/bin/env python3
"""Writes the Unicode data that host-name conversion and the IDN display
checks use, from the Unicode Character Database in ../shared/data/unicode-ucd:

- src/net/idna/unicode_tables.cpp: the 23,888-byte Unicode character
  table (three-stage class table: general category, ID_Start, ID_Continue;
  simple lower- and upper-case mappings as range tables), from UnicodeData.txt
  and DerivedCoreProperties.txt.
- src/net/idna/scripts_data.cpp: the script range table, from Scripts.txt.

Usage: tools/gen_idna.py [shared-data-folder]"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.realpath(__file__))
ROOT = os.path.join(HERE, "..")
OUT_UCD = os.path.join(ROOT, "src", "str", "unicode_tables.cpp")
OUT_SCRIPTS = os.path.join(ROOT, "src", "net", "idna", "scripts_data.cpp")

BLOCK_SIZE = 23888
STAGE2_AT = 0x880
STAGE3_AT = 0x2240
CASE_LIMIT = 0x20000

CATEGORIES = ["Cn", "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc",
              "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp",
              "Cc", "Cf", "Cs", "Co"]
FIRST_SCRIPTS = ["Common", "Inherited", "Latin", "Greek", "Cyrillic", "Han", "Hiragana",
                 "Katakana", "Hangul", "Bopomofo"]


def data_lines(path):
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if line:
            yield [f.strip() for f in line.split(";")]


def cp_range(text):
    if ".." in text:
        a, b = text.split("..")
        return int(a, 16), int(b, 16)
    return int(text, 16), int(text, 16)


def read_unicode_data(ucd):
    cls = bytearray(0x110000)
    lower = {}
    upper = {}
    first = None
    for f in data_lines(os.path.join(ucd, "UnicodeData.txt")):
        cp = int(f[0], 16)
        gc = CATEGORIES.index(f[2])
        if f[1].endswith(", First>"):
            first = cp
            continue
        if f[1].endswith(", Last>"):
            for c in range(first, cp + 1):
                cls[c] = gc
            continue
        cls[cp] = gc
        if f[12]:
            upper[cp] = int(f[12], 16)
        if f[13]:
            lower[cp] = int(f[13], 16)
    for f in data_lines(os.path.join(ucd, "DerivedCoreProperties.txt")):
        bit = {"ID_Start": 0x20, "ID_Continue": 0x40}.get(f[1])
        if bit:
            a, b = cp_range(f[0])
            for c in range(a, b + 1):
                cls[c] |= bit
    return cls, lower, upper


def case_ranges(mapping):
    """Greedy ranges [first, last, alternating, delta] over code points below
    U+20000: runs of consecutive code points, or of every other code point,
    that share one delta."""
    ranges = []
    for cp in sorted(c for c in mapping if c < CASE_LIMIT):
        delta = mapping[cp] - cp
        if ranges:
            r = ranges[-1]
            if r[3] == delta:
                if r[0] == r[1] and cp in (r[1] + 1, r[1] + 2):
                    r[2] = cp == r[1] + 2
                    r[1] = cp
                    continue
                if cp == r[1] + (2 if r[2] else 1):
                    r[1] = cp
                    continue
        ranges.append([cp, cp, False, delta])
    return ranges


def case_tables(ranges):
    index = []
    for block in range(CASE_LIMIT // 1024):
        start = block * 1024
        i = 0
        while i < len(ranges) and ranges[i][1] < start:
            i += 1
        index.append(i)
    packed = []
    for first, last, alt, delta in ranges:
        packed.append(first | (last << 21) | ((1 << 42) if alt else 0) |
                      ((delta + 0x100000) << 43))
    return index, packed


def build_block(cls, lower, upper):
    blocks = {}
    block_list = []
    pages = {}
    page_list = []
    stage1 = bytearray(0x110000 // 512)
    for page in range(0x110000 // 512):
        entries = []
        for sub in range(32):
            base = page * 512 + sub * 16
            chunk = bytes(cls[base:base + 16])
            if chunk not in blocks:
                blocks[chunk] = len(block_list)
                block_list.append(chunk)
            entries.append(blocks[chunk])
        key = tuple(entries)
        if key not in pages:
            pages[key] = len(page_list)
            page_list.append(key)
        stage1[page] = pages[key]
    if len(page_list) > (STAGE3_AT - STAGE2_AT) // 64:
        sys.exit("too many class pages: %d" % len(page_list))
    out = bytearray(BLOCK_SIZE)
    out[0:len(stage1)] = stage1
    for p, entries in enumerate(page_list):
        for s, e in enumerate(entries):
            struct.pack_into("<H", out, STAGE2_AT + (p * 32 + s) * 2, e)
    at = STAGE3_AT
    for chunk in block_list:
        out[at:at + 16] = chunk
        at += 16
    layout = {}
    for name, mapping in (("lower", lower), ("upper", upper)):
        ranges = case_ranges(mapping)
        index, packed = case_tables(ranges)
        layout[name + "_index"] = at
        for i in index:
            struct.pack_into("<H", out, at, i)
            at += 2
        layout[name + "_ranges"] = at
        layout[name + "_count"] = len(packed)
        for v in packed:
            struct.pack_into("<Q", out, at, v)
            at += 8
    if at > BLOCK_SIZE:
        sys.exit("Unicode table needs %d bytes, more than %d" % (at, BLOCK_SIZE))
    layout["used"] = at
    layout["pages"] = len(page_list)
    layout["blocks"] = len(block_list)
    return out, layout


def ucd_version(ucd):
    for line in open(os.path.join(ucd, "DerivedCoreProperties.txt"), encoding="utf-8"):
        if line.startswith("# DerivedCoreProperties-"):
            return line.strip()[len("# DerivedCoreProperties-"):-len(".txt")]
    return "unknown"


def write_ucd(ucd, version):
    cls, lower, upper = read_unicode_data(ucd)
    block, layout = build_block(cls, lower, upper)
    parts = 8
    step = (BLOCK_SIZE + parts - 1) // parts
    lines = []
    lines.append("// Generated by tools/gen_idna.py from the Unicode Character Database %s "
                 "(UnicodeData.txt, DerivedCoreProperties.txt). Do not edit." % version)
    lines.append("// The text library's Unicode character table: the")
    lines.append("// 23,888-byte block of class bytes (three stages) and simple case mappings.")
    lines.append("// %d class pages, %d class blocks, %d lower-case and %d upper-case ranges, "
                 "%d bytes used." % (layout["pages"], layout["blocks"], layout["lower_count"],
                                     layout["upper_count"], layout["used"]))
    lines.append('#include "str/ucd.h"')
    lines.append("")
    lines.append("namespace unicode_tables {")
    lines.append("")
    lines.append("namespace {")
    lines.append("")
    for p in range(parts):
        chunk = block[p * step:min(BLOCK_SIZE, (p + 1) * step)]
        lines.append("const unsigned char kPart%d[%d] = {" % (p, len(chunk)))
        for i in range(0, len(chunk), 24):
            lines.append("    " + ",".join(str(b) for b in chunk[i:i + 24]) + ",")
        lines.append("};")
        lines.append("")
    lines.append("void fill(uint8_t* block, uint64_t at, const unsigned char* src, uint64_t n) {")
    lines.append("  for (uint64_t i = 0; i < n; ++i) block[at + i] = src[i];")
    lines.append("}")
    lines.append("")
    lines.append("}  // namespace")
    lines.append("")
    for p in range(parts):
        lines.append("void part%d(uint8_t* block) { fill(block, %d, kPart%d, sizeof(kPart%d)); }"
                     % (p, p * step, p, p))
    lines.append("")
    lines.append("}  // namespace unicode_tables")
    lines.append("")
    lines.append("namespace ucd {")
    lines.append("")
    for key in ("lower_index", "lower_ranges", "lower_count", "upper_index", "upper_ranges",
                "upper_count"):
        name = "k" + "".join(w.capitalize() for w in key.split("_"))
        lines.append("const uint64_t %s = %d;" % (name, layout[key]))
    lines.append("")
    lines.append("}  // namespace ucd")
    with open(OUT_UCD, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def write_scripts(ucd, version):
    ranges = []
    names = {}
    for f in data_lines(os.path.join(ucd, "Scripts.txt")):
        a, b = cp_range(f[0])
        ranges.append((a, b, f[1]))
    ranges.sort()
    # Scripts named by the display rules keep fixed numbers; the others are
    # numbered from 11 in the order of their first code point.
    for i, n in enumerate(FIRST_SCRIPTS):
        names[n] = i + 1
    for a, b, n in ranges:
        if n not in names:
            names[n] = len(names) + 1
    merged = []
    for a, b, n in ranges:
        if merged and merged[-1][2] == n and merged[-1][1] + 1 == a:
            merged[-1][1] = b
        else:
            merged.append([a, b, n])
    lines = []
    lines.append("// Generated by tools/gen_idna.py from the Unicode Character Database %s "
                 "(Scripts.txt). Do not edit." % version)
    lines.append("// Script ranges sorted by first code point, adjacent ranges of one script")
    lines.append("// merged: bits 0-20 first code point, 21-41 length minus one, 42-49 script.")
    lines.append("// Scripts: " + ", ".join("%d %s" % (v, k) for k, v in
                                              sorted(names.items(), key=lambda kv: kv[1])[:14])
                 + ", ...")
    lines.append('#include "net/idna/idna_internal.h"')
    lines.append("")
    lines.append("namespace idna {")
    lines.append("")
    lines.append("const uint64_t kScriptRangeCount = %d;" % len(merged))
    lines.append("")
    lines.append("const uint64_t kScriptRanges[%d] = {" % len(merged))
    row = []
    for a, b, n in merged:
        row.append("0x%xull" % (a | ((b - a) << 21) | (names[n] << 42)))
        if len(row) == 4:
            lines.append("    " + ", ".join(row) + ",")
            row = []
    if row:
        lines.append("    " + ", ".join(row) + ",")
    lines.append("};")
    lines.append("")
    lines.append("}  // namespace idna")
    with open(OUT_SCRIPTS, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "..", "shared", "data")
    ucd = os.path.join(data, "unicode-ucd")
    version = ucd_version(ucd)
    write_ucd(ucd, version)
    write_scripts(ucd, version)


if __name__ == "__main__":
    main()
