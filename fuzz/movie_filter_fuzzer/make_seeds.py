#!/usr/bin/python3
"""Writes the seeds of movie_filter_fuzzer into this folder: one small file
of each container the movie filter reads, as ffmpeg writes them from a
test picture and tone (half a second at 64 x 48, a key frame every 5
frames, tags), MPEG-4 files with their index first and last; and a copy of
the MPEG-4 file cut short and one of the Matroska file with a bit changed
in every 101 bytes, as the filter's tests damage them. Run it with the
system's python3 (ffmpeg installed) from any folder; the seeds are the
script's output and change only through it."""

import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = ("-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=duration=0.5:sample_rate=8000 "
          "-t 0.5 -g 5 -bf 0 -metadata title=Seed -metadata artist=Fuzz -metadata track=1/2 "
          "-metadata creation_time=2021-05-03T10:20:30Z -fflags +bitexact")

FILES = [
    ("mp4", "-c:v libx264 -preset ultrafast -c:a aac -movflags +faststart"),
    ("index_last.mp4", "-c:v libx264 -preset ultrafast -c:a aac"),
    ("mov", "-c:v mpeg4 -c:a aac"),
    ("m4v", "-c:v libx264 -preset ultrafast -c:a aac -f ipod"),
    ("3gp", "-s 128x96 -c:v h263 -c:a aac -ac 1"),
    ("mkv", "-c:v libx264 -preset ultrafast -c:a libvorbis"),
    ("webm", "-c:v libvpx -deadline good -cpu-used 5 -threads 1 -c:a libopus -ar 48000"),
    ("avi", "-c:v mpeg4 -c:a libmp3lame -ar 22050"),
    ("flv", "-c:v flv -c:a libmp3lame -ar 22050"),
    ("mpg", "-c:v mpeg1video -c:a mp2 -ar 32000 -f mpeg"),
    ("m2v", "-c:v mpeg2video -an -f mpeg2video"),
    ("ts", "-c:v mpeg2video -c:a mp2 -ar 32000 -f mpegts"),
    ("m2ts", "-c:v libx264 -preset ultrafast -c:a aac -f mpegts -mpegts_m2ts_mode 1"),
]


def main():
    with tempfile.TemporaryDirectory() as work:
        for name, encoding in FILES:
            made = os.path.join(work, "seed." + name.split(".")[-1])
            subprocess.run(["sh", "-c", "ffmpeg -nostdin -loglevel error -y %s %s '%s'" % (SOURCE, encoding, made)],
                           check=True)
            with open(made, "rb") as source, open(os.path.join(HERE, name.replace(".", "_")), "wb") as seed:
                seed.write(source.read())
        with open(os.path.join(HERE, "mp4"), "rb") as whole:
            movie = whole.read()
        with open(os.path.join(HERE, "cut_mp4"), "wb") as cut:
            cut.write(movie[:len(movie) * 55 // 100 - 101])
        with open(os.path.join(HERE, "mkv"), "rb") as whole:
            flipped = bytearray(whole.read())
        for at in range(101, len(flipped), 101):
            flipped[at] ^= 0x10
        with open(os.path.join(HERE, "flipped_mkv"), "wb") as damaged:
            damaged.write(bytes(flipped))


if __name__ == "__main__":
    main()
