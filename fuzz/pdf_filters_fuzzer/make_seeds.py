#!/usr/bin/python3
"""Writes the seeds of pdf_filters_fuzzer into this folder: each the
fuzzer's 15-byte header followed by a stream's data, made by real encoders
(zlib, base64's ASCII85, Pillow's libtiff, JPEG and JPEG 2000 writers) or
written out here (ASCIIHex, RunLength, LZW). Run it with the system's
python3 (python3-pil) from any folder; the seeds are the script's output
and change only through it."""

import base64
import io
import os
import struct
import zlib

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
FILTERS = ["ASCII85Decode", "AHx", "LZWDecode", "Fl", "RunLengthDecode", "CCF", "DCT", "JPXDecode", "Crypt",
           "JBIG2Decode", "predictor"]
PREDICTORS = [1, 2, 10, 11, 12, 13, 15, 3]
BITS = [1, 2, 4, 8, 16, 0, 3, 32]


def header(filter_name, predictor=1, colors=1, bits=8, columns=1, k=0, early=True, black_is_1=False, rows=0,
           color_kind=0, width=0, height=0):
    flags = (1 if early else 0) | (2 if black_is_1 else 0)
    return struct.pack(">BBBBHbBHBHH", FILTERS.index(filter_name), PREDICTORS.index(predictor), colors,
                       BITS.index(bits), columns, k, flags, rows, color_kind, width, height)


def lzw(data, early=True):
    """PDF's LZW, codes most significant bit first."""
    out, acc, count = bytearray(), 0, 0
    width, table, nxt = 9, {}, 258

    def put(code):
        nonlocal acc, count
        acc, count = acc << width | code, count + width
        while count >= 8:
            out.append(acc >> (count - 8) & 0xFF)
            count -= 8

    put(256)
    prefix = None
    for byte in data:
        if prefix is None:
            prefix = byte
            continue
        if (prefix, byte) in table:
            prefix = table[(prefix, byte)]
            continue
        put(prefix)
        if nxt < 4096:
            table[(prefix, byte)] = nxt
            if nxt in ((511, 1023, 2047) if early else (512, 1024, 2048)):
                width += 1
            nxt += 1
        else:
            put(256)
            width, table, nxt = 9, {}, 258
        prefix = byte
    if prefix is not None:
        put(prefix)
    put(257)
    if count:
        out.append(acc << (8 - count) & 0xFF)
    return bytes(out)


def png_up_rows(data, row_bytes):
    rows = [data[i:i + row_bytes] for i in range(0, len(data), row_bytes)]
    out, above = bytearray(), bytes(row_bytes)
    for row in rows:
        out.append(2)
        out += bytes((b - a) & 0xFF for b, a in zip(row, above))
        above = row
    return bytes(out)


def bilevel():
    image = Image.new("1", (200, 40), 1)
    draw = ImageDraw.Draw(image)
    draw.rectangle((10, 5, 80, 30), fill=0)
    draw.ellipse((100, 2, 190, 38), fill=0)
    return image


def tiff_strip(image, compression, **options):
    buffer = io.BytesIO()
    image.save(buffer, "TIFF", compression=compression, **options)
    buffer.seek(0)
    saved = Image.open(buffer)
    offset, count = saved.tag_v2[273][0], saved.tag_v2[279][0]
    return buffer.getvalue()[offset:offset + count]


def encoded(image, form, **options):
    buffer = io.BytesIO()
    image.save(buffer, form, **options)
    return buffer.getvalue()


def main():
    text = b"Velmora stream filters " * 40
    gradient = Image.linear_gradient("L").resize((48, 32))
    rgb = Image.merge("RGB", (gradient, gradient.rotate(90), gradient.transpose(Image.FLIP_LEFT_RIGHT)))
    seeds = {
        "ascii85": header("ASCII85Decode") + base64.a85encode(text) + b"~>",
        "asciihex": header("AHx") + text.hex().encode() + b">",
        "lzw-early": header("LZWDecode") + lzw(text * 4),
        "lzw-late": header("LZWDecode", early=False) + lzw(text * 4, early=False),
        "flate": header("Fl") + zlib.compress(text),
        "flate-png-up": header("Fl", predictor=12, colors=3, columns=16) + zlib.compress(png_up_rows(text, 48)),
        "flate-tiff": header("Fl", predictor=2, colors=3, bits=4, columns=9) + zlib.compress(text),
        "predictor-png": header("predictor", predictor=15, colors=1, columns=8) + png_up_rows(text[:64], 8),
        "runlength": header("RunLengthDecode") + b"\x02abc\xfex\x05literal\x80",
        "ccitt-g4": header("CCF", k=-1, columns=200, rows=40) + tiff_strip(bilevel(), "group4"),
        "ccitt-g3": header("CCF", k=0, columns=200, rows=40) + tiff_strip(bilevel(), "group3", tiffinfo={292: 4}),
        "dct-gray": header("DCT", color_kind=1) + encoded(gradient, "JPEG"),
        "dct-rgb": header("DCT", color_kind=2) + encoded(rgb, "JPEG"),
        "dct-cmyk": header("DCT", color_kind=3) + encoded(rgb.convert("CMYK"), "JPEG"),
        "jpx-rgb": header("JPXDecode", color_kind=2) + encoded(rgb, "JPEG2000", irreversible=False),
        "jpx-gray-irreversible": header("JPXDecode", color_kind=1) + encoded(gradient, "JPEG2000", irreversible=True),
        "crypt-identity": header("Crypt") + text,
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as seed:
            seed.write(data)


if __name__ == "__main__":
    main()
