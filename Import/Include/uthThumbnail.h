// Thumbnail packs: the preview picture every catalog record stores, written
// from a pixel map and read back into one. The format (the items, the four
// kinds of pixel data, the LZW stream and the alpha segments of JPEG data) is
// described in Core/OrvanLib/doc/thumbnail_format.md; catalogs and peers
// hold thumbnails in it, so it never changes.
//
// Thumbnails arrive from catalog files and over the wire: the reader checks
// every item against its size and never reads beyond an item's bytes, and a
// damaged thumbnail makes it fail without crashing.
//
// Functions return 1 or 0. Library errors of the JPEG coder end the call
// with 0 without an error; PNG library errors record error 2020 with the
// library's message.

#ifndef UTH_THUMBNAIL_H
#define UTH_THUMBNAIL_H

#include "FourCharCode.h"
#include "OrvanTypes.h"

class CPixelMap;
class IPack;

// The items of a thumbnail pack.
constexpr u32 kuthKeyData = "TDat"_4cc;         // 'Byte': the compressed pixels
constexpr u32 kuthKeyWidth = "TWid"_4cc;        // 'Long': width in pixels
constexpr u32 kuthKeyHeight = "THei"_4cc;       // 'Long': height in pixels
constexpr u32 kuthKeyDepth = "TBpp"_4cc;        // 'Long': bits per pixel of the stored data
constexpr u32 kuthKeyColor = "TCol"_4cc;        // 'Long': 2 colour, 1 gray
constexpr u32 kuthKeyQuality = "TQua"_4cc;      // 'Long': 1 for the high JPEG quality (not read back)
constexpr u32 kuthKeyCompression = "TCom"_4cc;  // 'Long': a tuthCompression

// The segments of JPEG data that carry the alpha plane: APP5 whose payload
// begins with this signature, its terminating zero included (14 bytes).
constexpr u8 kuthAlphaMarker = 0xE5;
constexpr char kuthAlphaSignature[] = "Orvan Velmora";

enum tuthCompression : u32 {
  kuthCompressionNone = 0,
  kuthCompressionLZW = 1,
  kuthCompressionJPEG = 2,
  kuthCompressionPNG = 3,
};

// Stores the map as a new record pack (one reference for the caller, made
// through the components factory): LZW for maps of 1, 2 and 4 bits, 8-bit
// colour and 40 bits (8-bit gray maps of only black and white, or of the
// four grays of 2 bits, are stored at that depth); JPEG at quality 83
// (`highQuality` non-zero) or 50 for the others: gray for 8-bit gray, 16-bit
// gray and alpha, and 24- and 32-bit maps whose pixels have equal red, green
// and blue, RGB otherwise (CMYK, Lab and 1-5-5-5 maps converted to it). The
// alpha of 16-bit gray and 32-bit RGBA maps goes beside it as a second JPEG
// in APP5 segments. The map is converted for the writing and back again
// afterwards; a map stored with LZW is left with byte-aligned rows. 0, and
// no pack, when the pack, the memory or a coder fails.
// REQUIRES: the map is not locked.
int uthCompressThumbnail(CPixelMap* map, int highQuality, IPack** thumbnail);

// Decodes a thumbnail pack into `map`. JPEG data are decoded at 1/2, 1/4 or
// 1/8 of their size when that still reaches a limit (`maxWidth`,
// `maxHeight`; 0 is no limit), into a map of their own colour space; the
// other kinds at full size, at the stored depth. `withAlpha` reads the alpha
// plane of JPEG data as well (8-bit gray becomes 16-bit gray and alpha,
// 24-bit RGB 32-bit RGBA); a damaged alpha plane is left out. 0, with the
// map without pixels, for a pack without "TDat", a known item of the wrong
// type or size, a zero size, an unknown compression, damaged data of any
// kind, and data too short for the image they claim to hold.
// REQUIRES: the map has no pixels.
int uthDecompressThumbnail(IPack* thumbnail, unsigned maxWidth, unsigned maxHeight, int withAlpha, CPixelMap* map);

// A new empty record pack handle (upkNewRec).
int uthNewEmptyThumbnail(unsigned char*** out);

// The size of the thumbnail in a record pack handle: 0 x 0 when it has no
// "TDat" item, else its "TWid" and "THei"; 0 when one of them cannot be read.
int uthGetThumbnailSize(unsigned char** thumbnail, int* width, int* height);

#endif  // UTH_THUMBNAIL_H
