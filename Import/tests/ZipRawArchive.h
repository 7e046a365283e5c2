// A Python helper that lays ZIP records down byte by byte, for the archives
// that no tool writes: a central name that differs from the local one,
// extra blocks of any bytes, counts and offsets that lie. raw(entries,
// ...) returns the archive's bytes; each entry is a dict with "local"
// and "central" names, "data" (stored), and optional "central_extra",
// "flags", "sizes" (the central 32-bit compressed and uncompressed size).
// With zip64_end the end record holds only escape values and the ZIP64
// records the real ones.

#ifndef IMPORT_TESTS_ZIP_RAW_ARCHIVE_H
#define IMPORT_TESTS_ZIP_RAW_ARCHIVE_H

inline const char* kZipRawArchivePython = R"PY(
import zlib
def raw(entries, count=None, cd_offset_delta=0, cd_size_delta=0, zip64_end=False, cd64_offset_delta=0,
        end64_offset_delta=0, comment=b''):
    out = b''
    central = b''
    for e in entries:
        data = e.get('data', b'')
        crc = zlib.crc32(data)
        flags = e.get('flags', 0)
        offset = len(out)
        local = e.get('local', b'')
        out += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, flags, 0, 0, 0x21, crc, len(data), len(data),
                           len(local), 0) + local + data
        name = e.get('central', b'')
        extra = e.get('central_extra', b'')
        csize, usize = e.get('sizes', (len(data), len(data)))
        central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, flags, 0, 0, 0x21, crc, csize, usize,
                               len(name), len(extra), 0, 0, 0, 0, offset) + name + extra
    cd_offset = len(out)
    out += central
    n = len(entries) if count is None else count
    if zip64_end:
        end64 = len(out)
        out += struct.pack('<IQHHIIQQQQ', 0x06064b50, 44, 45, 45, 0, 0, n, n, len(central),
                           cd_offset + cd64_offset_delta)
        out += struct.pack('<IIQI', 0x07064b50, 0, end64 + end64_offset_delta, 1)
        out += struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, len(comment))
    else:
        out += struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, n & 0xFFFF, n & 0xFFFF, len(central) + cd_size_delta,
                           cd_offset + cd_offset_delta, len(comment))
    out += comment
    return out
)PY";

#endif  // IMPORT_TESTS_ZIP_RAW_ARCHIVE_H
