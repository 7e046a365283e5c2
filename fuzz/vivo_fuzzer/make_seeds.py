#!/usr/bin/python3
"""Writes the seeds of vivo_fuzzer into this folder, in the layouts the
Vivo reader's tests build: a text header of the clip's properties, then
ffmpeg's H.263 stream of one QCIF frame cut into video packets of 128 bytes
(the last one of an explicit length) between audio packets of both fixed
lengths; a header of a two-byte length; a file with the escape byte before
video and audio packets; and an MPEG-1 sequence header with a few bytes
behind it, which the program-stream wrapper takes. Run it with the system's
python3 (ffmpeg installed) from any folder; the seeds are the script's
output and change only through it."""

import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


def text_packet(lines):
    text = b"\r" + b"".join(b"\n" + line + b"\r" for line in lines)
    if len(text) < 128:
        return bytes([0, len(text)]) + text
    return bytes([0, 0x80 + len(text) // 128, len(text) % 128]) + text


def packets(video):
    out = b""
    for sequence, at in enumerate(range(0, len(video), 128)):
        piece = video[at:at + 128]
        if len(piece) == 128:
            out += bytes([0x10 | (sequence & 15)]) + piece
        else:
            out += bytes([0x20, len(piece)]) + piece
        out += b"\x30" + b"\x55" * 40 if sequence % 2 == 0 else b"\x40" + b"\x66" * 24
    return out


HEADER = [b"Version:Vivo/1.00", b"Title:Harbour", b"FPS:15", b"Duration:2000", b"Rate:4000", b"VidRate:3000",
          b"Width:176", b"Height:144", b"SamplingFrequency:8000"]

with tempfile.TemporaryDirectory() as scratch:
    path = os.path.join(scratch, "a.h263")
    subprocess.check_call("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=176x144:rate=30000/1001 "
                          "-frames:v 1 -q:v 10 -c:v h263 -fflags +bitexact -f h263 " + path, shell=True)
    with open(path, "rb") as made:
        h263 = made.read()

write("clip", text_packet(HEADER) + packets(h263))
write("long-header", text_packet(HEADER + [b"Author:" + b"a" * 150]) + b"\x21\x03vvv\x0e")
write("escapes", text_packet(HEADER[:1]) + b"\x82\x12\x03vvv\x82\x32\x02aa\x11" + b"v" * 60)
write("elementary", b"\x00\x00\x01\xb3\x16\x00\xf0\x13\xff\xff\xe0\x18" + bytes(range(64)))
