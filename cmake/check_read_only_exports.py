#!/usr/bin/env python3
"""Fails when a shared library exports writable data.

A library whose references to its own exported data bind inside it
(velmora_shared_library's READ_ONLY_EXPORTS) reads that data from its own
copy. A program that uses an exported variable directly holds a copy of its
own (a copy relocation), which the library would then never see: safe for
read-only data, which reads the same in either copy, and for nothing else.

Read-only here means a section without write access, or one that the loader
write-protects once it has relocated it (the GNU_RELRO segment: vtables,
type information, tables of pointers to constants). AddressSanitizer's
one-definition indicators (__odr_asan*) are its runtime's own bookkeeping,
not data of the library.

Usage: check_read_only_exports.py <readelf> <shared library>
"""

import re
import subprocess
import sys


def readelf(tool, library, *options):
    return subprocess.run([tool, "-W", *options, library], check=True, capture_output=True, text=True).stdout


def relro_ranges(tool, library):
    """The address ranges of the GNU_RELRO segments. (Addresses, not
    readelf's section-to-segment mapping, which goes by file offsets: mold
    writes the segment with offset 0.)"""
    text = readelf(tool, library, "--segments")
    rows = re.findall(r"^\s+GNU_RELRO\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+0x([0-9a-f]+)",
                      text, re.M)
    return [(int(start, 16), int(start, 16) + int(size, 16)) for start, size in rows]


def writable_sections(tool, library):
    relro = relro_ranges(tool, library)
    text = readelf(tool, library, "--section-headers")
    rows = re.findall(r"^\s+\[\s*(\d+)\]\s+\S+\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([A-Za-z]*)\s",
                      text, re.M)

    def protected(address, size):
        return any(start <= address and address + size <= end for start, end in relro)

    return {index for index, address, size, flags in rows
            if "W" in flags and not protected(int(address, 16), int(size, 16))}


def writable_exports(tool, library):
    writable = writable_sections(tool, library)
    text = readelf(tool, library, "--dyn-syms")
    rows = re.findall(r"^\s*\d+:\s+[0-9a-f]+\s+\S+\s+(?:OBJECT|TLS)\s+\w+\s+\w+\s+(\d+)\s+(\S+)", text, re.M)
    return sorted(name for section, name in rows if section in writable and not name.startswith("__odr_asan"))


def main():
    tool, library = sys.argv[1:3]
    names = writable_exports(tool, library)
    if not names:
        return 0
    print(f"{library} exports writable data, which its own references would not share with a program's copy:",
          file=sys.stderr)
    for name in names:
        print(f"  {name}", file=sys.stderr)
    print("Keep such state behind functions, or build the library without READ_ONLY_EXPORTS.", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
