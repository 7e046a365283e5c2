#!/usr/bin/python3
"""Writes the seeds of pdf_image_pixmap_fuzzer into this folder: the image
records of the pixmap tests' layouts (gray at 8 and 1 bits with and
without /Decode, RGB with /Decode, a soft mask with and without /Matte and
a short one, a colour key, CMYK, Lab, Indexed over each base at 1, 2, 3, 4
and 8 bits with short palettes and out-of-range samples, ICC-based spaces
with sRGB and gray profiles of Little CMS and with a broken one, a
Separation over CMYK, a stencil mask, a 16-bit image and short samples),
each followed by rectangles. The record layout is described at the top of
pdf_image_pixmap_fuzzer.cpp. Run it with the system's python3 from any
folder; the seeds are the script's output and change only through it."""

import ctypes
import ctypes.util
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

GRAY, RGB, CMYK, LAB = 0, 1, 2, 3
INDEXED = 4
ICC1, ICC3, ICC4, SEPARATION, STENCIL = 8, 9, 10, 11, 12
DECODE, SMASK, MATTE, COLORKEY, SATURATION, PERCEPTUAL = 1, 2, 4, 8, 16, 32


def lcms_profiles():
    """sRGB and a gray profile of gamma 2.2 made by Little CMS (liblcms2,
    a dependency of the plug-in) through ctypes."""
    lcms = ctypes.CDLL(ctypes.util.find_library("lcms2") or "liblcms2.so.2")
    lcms.cmsCreate_sRGBProfile.restype = ctypes.c_void_p
    lcms.cmsD50_xyY.restype = ctypes.c_void_p
    lcms.cmsBuildGamma.restype = ctypes.c_void_p
    lcms.cmsBuildGamma.argtypes = [ctypes.c_void_p, ctypes.c_double]
    lcms.cmsCreateGrayProfile.restype = ctypes.c_void_p
    lcms.cmsCreateGrayProfile.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    lcms.cmsSaveProfileToMem.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint32)]
    lcms.cmsCloseProfile.argtypes = [ctypes.c_void_p]

    def saved(handle):
        size = ctypes.c_uint32(0)
        lcms.cmsSaveProfileToMem(handle, None, ctypes.byref(size))
        buffer = ctypes.create_string_buffer(size.value)
        lcms.cmsSaveProfileToMem(handle, buffer, ctypes.byref(size))
        lcms.cmsCloseProfile(handle)
        return buffer.raw[:size.value]

    curve = lcms.cmsBuildGamma(None, 2.2)
    return saved(lcms.cmsCreate_sRGBProfile()), saved(lcms.cmsCreateGrayProfile(lcms.cmsD50_xyY(), curve))


def record(width, height, bits, space, samples, flags=0, hival=0, decode=(), palette=b"", icc=b"",
           mask=b"", mask_size=None, rects=((0, 0, 1, 1),)):
    mask_width, mask_height = mask_size or (width, height)
    out = struct.pack(">HHBBBB", width, height, bits, space, flags, hival)
    out += struct.pack(">B", len(decode)) + bytes(int(v * 64 + 64) & 0xFF for v in decode)
    out += struct.pack(">H", len(palette)) + palette
    out += struct.pack(">H", len(icc)) + icc
    out += struct.pack(">HHI", mask_width, mask_height, len(mask)) + mask
    out += struct.pack(">I", len(samples)) + samples
    for rect in rects:
        out += struct.pack(">HHHH", *rect)
    return out


def noise(count, seed):
    generator = random.Random(seed)
    return bytes(generator.randrange(256) for _ in range(count))


def main():
    rects = ((0, 0, 13, 9), (1, 2, 7, 5), (12, 8, 13, 9), (0, 0, 14, 1), (3, 3, 3, 4))
    palette16 = bytes(v for i in range(16) for v in (i * 15, 255 - i * 15, i * 7))
    seeds = {
        "gray8": record(13, 9, 8, GRAY, noise(117, 1), rects=rects),
        "gray8-decode": record(13, 9, 8, GRAY, noise(117, 1), DECODE, decode=(1, 0), rects=rects),
        "gray1": record(13, 9, 1, GRAY, noise(18, 2), rects=rects),
        "gray1-decode-mask": record(13, 9, 1, GRAY, noise(18, 2), DECODE | SMASK, decode=(1, 0),
                                    mask=noise(117, 3), rects=rects),
        "rgb-decode": record(13, 9, 8, RGB, noise(351, 4), DECODE, decode=(0, 0.5, 0, 1, 0, 1), rects=rects),
        "rgb-mask": record(13, 9, 8, RGB, noise(351, 4), SMASK, mask=noise(117, 5), rects=rects),
        "rgb-matte": record(13, 9, 8, RGB, noise(351, 4), SMASK | MATTE, mask=noise(117, 5), rects=rects),
        "rgb-short-mask": record(13, 9, 8, RGB, noise(351, 4), SMASK, mask=noise(50, 5), rects=rects),
        "rgb-colorkey": record(13, 9, 8, RGB, noise(351, 4), COLORKEY, rects=rects),
        "cmyk": record(13, 9, 8, CMYK, noise(468, 6), rects=rects),
        "lab": record(13, 9, 8, LAB, noise(351, 7), rects=rects),
        "rgb-16bit": record(2, 2, 16, RGB, noise(24, 8)),
        "rgb-4bit": record(2, 2, 4, RGB, noise(6, 8)),
        "short-samples": record(13, 9, 8, RGB, noise(300, 9), rects=rects),
        "separation-cmyk": record(4, 2, 8, SEPARATION, noise(8, 10)),
        "stencil": record(8, 2, 1, STENCIL, noise(2, 11)),
        "empty": record(0, 4, 8, GRAY, b""),
    }
    for bits in (1, 2, 3, 4, 8):
        size = (13 * bits + 7) // 8 * 9
        seeds["indexed-rgb-%d" % bits] = record(13, 9, bits, INDEXED + RGB, noise(size, bits), hival=15,
                                                palette=palette16, rects=rects)
    seeds["indexed-gray-mask"] = record(13, 9, 8, INDEXED + GRAY, noise(117, 12), SMASK, hival=3,
                                        palette=bytes((0, 85, 170, 255)), mask=noise(117, 13), rects=rects)
    seeds["indexed-cmyk"] = record(13, 9, 4, INDEXED + CMYK, noise(63, 14), hival=7, palette=noise(32, 15),
                                   rects=rects)
    seeds["indexed-lab"] = record(13, 9, 8, INDEXED + LAB, noise(117, 16), hival=255, palette=noise(30, 17),
                                  rects=rects)
    seeds["indexed-short-palette"] = record(4, 1, 8, INDEXED + RGB, bytes((9, 3, 1, 0)), hival=3,
                                            palette=bytes(range(6)), rects=((0, 0, 4, 1),))
    seeds["indexed-no-entry"] = record(2, 1, 8, INDEXED + RGB, bytes((0, 1)), hival=1, palette=b"\x10\x20")
    srgb, gray = lcms_profiles()
    seeds["icc-rgb"] = record(13, 9, 8, ICC3, noise(351, 18), PERCEPTUAL, icc=srgb, rects=rects)
    seeds["icc-rgb-mask"] = record(13, 9, 8, ICC3, noise(351, 18), SMASK | SATURATION, icc=srgb,
                                   mask=noise(117, 19), rects=rects)
    seeds["icc-gray"] = record(13, 9, 8, ICC1, noise(117, 20), icc=gray, rects=rects)
    seeds["icc-cmyk-broken"] = record(13, 9, 8, ICC4, noise(468, 21), icc=b"acsp" + noise(200, 22), rects=rects)
    for name, data in seeds.items():
        with open(os.path.join(HERE, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
