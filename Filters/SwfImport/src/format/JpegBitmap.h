// The JPEG bitmap tags, decoded with libjpeg: JPEGTables (the tables that
// every DefineBits of the movie decodes with), DefineBits, DefineBitsJPEG2
// (the data with tables of its own) and DefineBitsJPEG3 (with a
// zlib-compressed alpha plane). Colour and greyscale data decode to opaque
// 0xRRGGBBFF pixels; other colour spaces are refused.
#pragma once

#include <cstdint>

#include "Reader.h"
#include "render/Image.h"

// The movie's JPEGTables data, kept for the DefineBits tags that follow.
// It points into the reader's bytes, which outlive the tag loop.
struct _ddJpegTables {
  const unsigned char* data;
  uint32_t length;
};

// The JPEG datastreams in the next length bytes (or what is left of the
// bytes when fewer are) decoded into a new image (from mallocFunc): a
// tables-only datastream may come first. Null when the data hold no image,
// libjpeg fails or the image cannot be made.
_ddImage* readJpegImage(_ddReader* reader, uint32_t length);

// The tags, at the reader's position up to the end of its bytes. The
// ...Image forms answer the decoded image (null when none) and its
// character ID in *id; the tag forms store it as a bitmap character.
void readJpegTables(_ddReader* reader, _ddJpegTables* tables);
// An image datastream, decoded after the movie's tables when it had any.
_ddImage* readBitsJpegImage(_ddReader* reader, const _ddJpegTables& tables, int* id);
void readDefineBitsJpeg(_ddReader* reader, const _ddJpegTables& tables);
_ddImage* readBitsJpeg2Image(_ddReader* reader, int* id);
void readDefineBitsJpeg2(_ddReader* reader);
// The JPEG data's colours premultiplied by the alpha plane that follows.
_ddImage* readBitsJpeg3Image(_ddReader* reader, int* id);
void readDefineBitsJpeg3(_ddReader* reader);
