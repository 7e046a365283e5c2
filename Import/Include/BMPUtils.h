// BMPUtils: the headers of device-independent bitmaps in the Windows and
// OS/2 layouts, read into one normalised description (tBitmapInfo), for a
// .bmp file with its file header, a bare bitmap without one (as other
// documents embed them) or one image of an icon or cursor file; and the
// helpers that decode their pixels (RLE8, RLE4, colour tables). CBMPPixmap
// (CBMPPixmap.h) delivers the pixels of a described bitmap.
//
// Every value of the file is little-endian and untrusted: the readers
// compute sizes in 64 bits, refuse descriptions whose sizes cannot be held
// (see isBitmapDescribable), and keep the colour table within 2^bits
// entries and within the stream. Compiled into every deliverable that reads
// bitmaps (the BMPUtils object library of Import/src).

#ifndef BMP_UTILS_H
#define BMP_UTILS_H

#include <vector>

#include "OrvanTypes.h"

class IDataStream;

// The stored structures, as laid out in the files.
struct tBitmapFileHeader {
  u16 words[7];  // type 'BM', size low and high, two reserved, data offset low and high
};
struct tBitmapOS2Header {
  u32 size;
  u16 width, height, planes, bitsPerPixel;
};
struct tBitmapWinHeader {
  u32 size;
  int32 width, height;
  u16 planes, bitsPerPixel;
  u32 compression, imageSize;
  u32 xPixelsPerMeter, yPixelsPerMeter;
  u32 colorsUsed, colorsImportant;
};
struct tBitmapOS2Header20 {
  u32 size, width, height;
  u16 planes, bitsPerPixel;
  u32 compression, imageSize, xResolution, yResolution, colorsUsed, colorsImportant;
  u16 units, reserved, recording, rendering;
  u32 size1, size2, colorEncoding, identifier;
};
struct tBitmapWinHeader4 {
  tBitmapWinHeader base;
  u32 redMask, greenMask, blueMask, alphaMask, colorSpaceType;
  u32 endPoints[9];
  u32 gammaRed, gammaGreen, gammaBlue;
};
struct tBitmapWinHeader5 {
  tBitmapWinHeader4 base;
  u32 intent, profileData, profileSize, reserved;
};
struct tIconCursorHeader {
  u16 reserved, type, count;  // type 1 icon, 2 cursor
};
struct tIconDirectoryEntry {
  u8 width, height, colorCount, reserved;
  u16 planes, bitsPerPixel;
  u32 bytesInRes, imageOffset;
};
struct tCursorDirectoryEntry {
  u8 width, height, colorCount, reserved;
  u16 hotSpotX, hotSpotY;
  u32 bytesInRes, imageOffset;
};

// Kinds of description (tBitmapInfo::kind).
enum : u32 {
  kBitmapKindUnset = 0,
  kBitmapKindWindows = 1,  // 40- and 56-byte headers, and unknown sizes
  kBitmapKindOS2 = 2,      // 12-byte OS/2 1.x header
  kBitmapKindOS2v2 = 3,    // 64-byte OS/2 2.x header
  kBitmapKindIcon = 4,
  kBitmapKindCursor = 5,
  kBitmapKindWindows4 = 6,  // 108-byte header
  kBitmapKindWindows5 = 7,  // 124-byte header
};

// Compression codes; only the first four are decoded.
enum : u32 {
  kBitmapCompressionNone = 0,
  kBitmapCompressionRLE8 = 1,
  kBitmapCompressionRLE4 = 2,
  kBitmapCompressionBitFields = 3,
  kBitmapCompressionJPEG = 4,
  kBitmapCompressionPNG = 5,
};

// The normalised description of one bitmap.
struct tBitmapInfo {
  u32 kind;
  int32 width;
  int32 height;  // negative: rows stored top-down
  u32 bitsPerPixel;
  u32 horizontalResolution, verticalResolution;  // dots per inch
  u32 planes;
  u32 compression;
  u32 imageSize;
  u32 colorsUsed;
  u32 colorsImportant;
  u32 dataOffset;        // of the pixels, from the start of the stream
  u32 infoHeaderOffset;  // from the start of the stream
  u32 hasFileHeader;     // 1 with a 14-byte file header
};

// Bytes of one stored row of `width` pixels of `bitsPerPixel`, padded to
// 32 bits.
u64 bitmapStride(u64 bitsPerPixel, u64 width);

// Whether the pixmap can hold the described image: a width above 0, a
// height neither 0 nor -2^31, at most 32 bits a pixel, and stride x
// |height| within 32 bits.
bool isBitmapDescribable(const tBitmapInfo& info);

// Dots per inch of a pixels-per-metre value; 72 for 0.
u32 bitmapDotsPerInch(u32 pixelsPerMeter);

// Describes the bitmap at the start of `stream`; `bare` non-zero when it
// has no file header. 1 on success, 0 on a failed read or seek, an unknown
// header or sizes that cannot be held (the description is then partial).
int getBitmapInformation(IDataStream* stream, int bare, tBitmapInfo* info);
// Describe one image of an icon or cursor file by its directory entry; an
// entry's width or height byte of 0 means 256. For 1-bit cursors the
// image's size is computed from its header, whatever the entry says.
int getBitmapInformationFromWinIconEntry(IDataStream* stream, const tIconDirectoryEntry* entry, tBitmapInfo* info);
int getBitmapInformationFromWinCursorEntry(IDataStream* stream, const tCursorDirectoryEntry* entry,
                                           tBitmapInfo* info);

// The colour-table geometry of a described bitmap: its offset (also
// returned) and size in bytes, and the bytes of the bit-field mask block
// (16 with compression 3, else 0). Each output may be null. The size is
// never negative and holds at most 2^bits entries (256 at most); above 8
// bits there is a table only where the offsets leave room for one.
u32 getColorSizes(const tBitmapInfo* info, u32* colorTableOffset, u32* colorTableSize, u32* maskBlockSize);
// Bytes of one colour-table entry: 3 for the OS/2 1.x header, else 4.
u32 bitmapColorEntryBytes(const tBitmapInfo& info);
// Reads the colour table into `table` (whole entries, as stored), cut where
// the stream ends; true with an empty table when there is none. False when
// the stream holds not one entry of a table that the description has, or
// cannot be positioned or read.
bool readBitmapColorTable(IDataStream* stream, const tBitmapInfo& info, std::vector<u8>* table);

// Expand `srcBytes` of RLE data into `dstBytes` of stored rows of `stride`
// bytes; bytes never written keep their value (callers zero the buffer).
// They stop at the end-of-bitmap code, at the end of the output or of the
// input, whichever comes first.
void decodeRLE8(const u8* src, u32 srcBytes, u8* dst, u32 dstBytes, u32 stride);
void decodeRLE4(const u8* src, u32 srcBytes, u8* dst, u32 dstBytes, u32 stride);

// For each of `count` indices writes the red, green and blue of its entry
// of `table` (`entries` entries of blue, green, red, reserved), and with
// `alpha` a fourth byte 255 - reserved. An index past the table gives
// black (alpha 255).
void insertPixelFromColorTableWin(const u8* indices, u8* out, int count, const u8* table, u32 entries, int alpha);
// The same for 3-byte entries (blue, green, red), three bytes per pixel.
void insertPixelFromColorTableOS2(const u8* indices, u8* out, int count, const u8* table, u32 entries);

// Exchanges the first and third byte of each whole 3-byte group of `data`.
void swapBGR2RGB(u8* data, u32 length);

// Reverse the byte order of every multi-byte field in place; the readers
// call them on hosts whose byte order is not the files'.
void swapBitmapFileHeader(tBitmapFileHeader* header);
void swapBitmapOS2Header(tBitmapOS2Header* header);
void swapBitmapOS2Header20(tBitmapOS2Header20* header);
void swapBitmapWinHeader(tBitmapWinHeader* header);
void swapBitmapWinHeader4(tBitmapWinHeader4* header);
void swapBitmapWinHeader5(tBitmapWinHeader5* header);
void swapIconCursorHeader(tIconCursorHeader* header);
void swapIconDirectoryEntry(tIconDirectoryEntry* entry);
void swapCursorDirectoryEntry(tCursorDirectoryEntry* entry);

#endif  // BMP_UTILS_H
