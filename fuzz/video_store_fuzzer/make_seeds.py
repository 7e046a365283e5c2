#!/usr/bin/python3
"""Writes the seeds of video_store_fuzzer into this folder: the files of
the video store's format tests, each cut to 64 KiB. FFmpeg writes one file
of each container the store takes (MPEG-1 and MPEG-2 video, program
streams, VOB, transport stream, GXF, MXF, QuickTime, MP4, 3GP, DV, SWF,
ASF, AVI, FLV, Matroska); the small PVA, SMV, MTV, NXV,
FLIC, Vivo and raw YUV files are built as the tests build them. Run it with the
system's python3 (ffmpeg installed) from any folder; the seeds are the
script's output and change only through it."""

import os
import shutil
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CUT = 64 * 1024
SOURCE = "-f lavfi -i testsrc=size=176x144:rate=25 -frames:v 3"

FFMPEG_FILES = [
    ("m1v", "-f mpeg1video"),
    ("m2v", "-c:v mpeg2video -f mpeg2video"),
    ("mpg", "-c:v mpeg1video -f mpeg"),
    ("vob", "-c:v mpeg2video -f vob"),
    ("ts", "-c:v mpeg2video -f mpegts"),
    ("gxf", "-vf scale=720:576 -c:v mpeg2video -f gxf"),
    ("mxf", "-vf scale=720:576 -c:v mpeg2video -f mxf"),
    ("mov", "-c:v mpeg4 -movflags faststart -f mov"),
    ("mp4", "-c:v mpeg4 -f mp4"),
    ("3gp", "-c:v mpeg4 -f 3gp"),
    ("dv", "-vf scale=720:576 -pix_fmt yuv420p -c:v dvvideo -f dv"),
    ("swf", "-c:v flv1 -f swf"),
    ("asf", "-c:v msmpeg4 -f asf"),
    ("avi", "-c:v mpeg4 -f avi"),
    ("flv", "-c:v flv1 -f flv"),
    ("mkv", "-c:v mpeg4 -f matroska"),
]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data[:CUT])


def flic():
    data = bytearray(128 + 16)
    struct.pack_into("<IHHHHH", data, 0, len(data), 0xAF12, 1, 64, 48, 8)
    struct.pack_into("<I", data, 16, 40)
    struct.pack_into("<IH", data, 128, 16, 0xF1FA)
    return bytes(data)


def nxv():
    data = bytearray(64)
    data[0:8] = b"NXV File"
    data[12:17] = b"1.0.0"
    return bytes(data)


def main():
    scratch = tempfile.mkdtemp()
    try:
        for extension, options in FFMPEG_FILES:
            path = os.path.join(scratch, "a." + extension)
            subprocess.check_call("ffmpeg -nostdin -loglevel error -y " + SOURCE + " " + options +
                                  " -fflags +bitexact " + path, shell=True)
            with open(path, "rb") as made:
                write(extension, made.read())
    finally:
        shutil.rmtree(scratch)
    write("pes", b"\x00\x00\x01\xE0\x00\x10" + bytes(16))
    write("pva", b"AV\x01\x00\x00\x08" + bytes(16))
    write("smv", b"RIFF\x04\x00\x00\x00WAVESMV0" + bytes(8))
    write("mtv", b"AMV" + bytes(61))
    write("nxv", nxv())
    write("flc", flic())
    write("yuv", b"\x80" * 64)
    vivo = b"\r\nVersion:Vivo/1.00\r"
    write("viv", bytes([0, len(vivo)]) + vivo + b"\x10" + bytes(128))


main()
