#!/usr/bin/python3
"""Writes the seeds of player_formats_fuzzer into this folder, in the
layouts the video store's tests build: AVI files FFmpeg writes (XVID,
DIV3 and raw video with PCM sound), a FLC header with one frame chunk, MTV
files of both pixel forms and an NXV file (a header, then records of an
audio block and one 8 x 4 frame of 16-bit pixels), SMV files with and
without FFmpeg's IMA ADPCM sound (one JPEG block of two stacked frames
made by cjpeg), and a raw YUV file behind its name line. Run it with the
system's python3 (ffmpeg and cjpeg installed) from any folder; the seeds
are the script's output and change only through it."""

import os
import shutil
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 8, 4


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


def ffmpeg(scratch, arguments, name):
    path = os.path.join(scratch, name)
    subprocess.check_call("ffmpeg -nostdin -loglevel error -y " + arguments + " -fflags +bitexact " + path, shell=True)
    with open(path, "rb") as made:
        return made.read()


def put(buffer, offset, data):
    buffer[offset:offset + len(data)] = data


def le24(value):
    return struct.pack("<I", value)[:3]


def avi_seeds(scratch):
    source = "-f lavfi -i testsrc=size=16x16:rate=25 -f lavfi -i sine=sample_rate=8000 -t 0.04 -ac 1 "
    for name, video in [("avi-xvid-pcm", "mpeg4 -vtag XVID"), ("avi-div3-pcm", "msmpeg4 -vtag DIV3"),
                        ("avi-raw-pcm", "rawvideo -pix_fmt bgr24")]:
        write(name, ffmpeg(scratch, source + "-c:v " + video + " -c:a pcm_s16le -f avi", name + ".avi"))


def flic_seed():
    flc = bytearray(144)
    put(flc, 0, struct.pack("<IHHHHH", len(flc), 0xAF12, 100, 16, 8, 8))
    put(flc, 16, struct.pack("<I", 40))
    put(flc, 38, struct.pack("<HH", 6, 5))
    put(flc, 128, struct.pack("<IH", 16, 0xF1FA))
    write("flc", bytes(flc))


def frame(index, six_green_bits):
    pixels = bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            red, green, blue = (x * 32 + index * 16) & 0xF8, (y * 60 + index * 8) & 0xFC, ((x + y) * 24) & 0xF8
            if six_green_bits:
                pixel = (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3
            else:
                pixel = (red >> 3) << 11 | (green >> 3) << 6 | (blue >> 3) << 1
            pixels += struct.pack(">H", pixel)
    return bytes(pixels)


def records(six_green_bits):
    return b"".join(bytes(512) + frame(index, six_green_bits) for index in range(2))


def mtv_seeds():
    for name, six_green_bits in [("mtv-r5g6b5", True), ("mtv-r5g5b5", False)]:
        header = bytearray(512)
        put(header, 0, b"AMV")
        put(header, 11, b"ACTIONS")
        put(header, 43, b"MP3")
        put(header, 46, struct.pack("<HBBBBHHH", 128, 5, 6 if six_green_bits else 5, 5, 16, WIDTH, HEIGHT,
                                    WIDTH * HEIGHT * 2))
        put(header, 62, struct.pack("<H", 1))
        put(header, 71, bytes([0, 0, 1]))
        put(header, 74, b"TL2000/03/01/00:00:00\0")
        write(name, bytes(header) + records(six_green_bits))
    nxv = bytearray(512)
    put(nxv, 0, b"NXV File")
    put(nxv, 12, b"1.0.0")
    nxv[20], nxv[21], nxv[23], nxv[40] = WIDTH, HEIGHT, 40, 1
    nxv += records(True)
    put(nxv, 512, b"RIFF\0\0\0\0WAVEfmt " + struct.pack("<IHHII", 16, 1, 2, 22050, 88200))
    write("nxv", bytes(nxv))


def smv_seeds(scratch):
    ppm = os.path.join(scratch, "block.ppm")
    jpeg = os.path.join(scratch, "block.jpg")
    with open(ppm, "wb") as image:
        image.write(b"P6\n8 8\n255\n" +
                    bytes((x * 30 + y * 7 + c * 50) & 0xFF for y in range(8) for x in range(8) for c in range(3)))
    subprocess.check_call(["cjpeg", "-quality", "90", "-outfile", jpeg, ppm])
    with open(jpeg, "rb") as made:
        block = made.read()
    block_size = len(block) + 16
    header = bytearray(42)
    put(header, 0, b"SMV002000")
    for offset, value in [(9, WIDTH), (12, HEIGHT), (15, 12), (21, block_size), (24, 10), (27, 2), (36, 2)]:
        put(header, offset, le24(value))
    video = bytes(header) + block + bytes(block_size - len(block))
    sound = ffmpeg(scratch, "-f lavfi -i sine=sample_rate=8000 -t 0.05 -c:a adpcm_ima_wav -f wav", "sound.wav")
    write("smv", sound + video)
    write("smv-without-sound", video)


def yuv_seed():
    write("yuv", b"clip_16x16_25.yuv\n" + bytes((i * 7) & 0xFF for i in range(384 * 2)))


def main():
    scratch = tempfile.mkdtemp()
    try:
        avi_seeds(scratch)
        flic_seed()
        mtv_seeds()
        smv_seeds(scratch)
        yuv_seed()
    finally:
        shutil.rmtree(scratch)


main()
