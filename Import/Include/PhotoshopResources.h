// Photoshop image resources: the records of an image-resource block, which
// carries an image's resolution, IPTC record, thumbnail, ICC profile, XMP
// packet, EXIF data, paths, version information and more. Photoshop files
// hold the block in a section of their own; JPEG files in their APP13
// segments, TIFF and camera-raw files in the Photoshop tag, EPS files in
// their Photoshop section. Also the Photoshop file header.
//
// A block is the bare concatenation of records, big-endian:
//
//   signature   4   "8BIM" ("PHUT" is read as well; writing gives "8BIM")
//   resource ID 2
//   name        Pascal string (length byte and text), padded with a zero
//               byte to an even length: (length + 2) rounded down to even
//   data size   4   not counting the padding
//   data            followed by a zero byte when the size is odd
//
// Compiled into each plug-in that uses it (Import/src). Blocks come from
// files and are untrusted: a record that does not fit ends the walk, and a
// getter then reports the resource as absent, never reading past the
// block's end. Functions answer true on success; handles handed out belong
// to the caller (ommMemory.h), as do the handles passed in.

#ifndef PHOTOSHOP_RESOURCES_H
#define PHOTOSHOP_RESOURCES_H

#include "CXString.h"
#include "OrvanTypes.h"

class CHDRTransform;
class CSpotColor;
template <class K, class V>
class CStdMap;

// Resource IDs read and written here.
enum : u16 {
  kPhotoshopResolutionID = 1005,
  kPhotoshopIPTCID = 1028,
  kPhotoshopOldThumbnailID = 1033,
  kPhotoshopURLID = 1035,
  kPhotoshopThumbnailID = 1036,
  kPhotoshopICCProfileID = 1039,
  kPhotoshopVersionInfoID = 1057,
  kPhotoshopEXIFID = 1058,
  kPhotoshopXMPID = 1060,
  kPhotoshopSpotColorsID = 1067,
  kPhotoshopHDRToningID = 1070,
  kPhotoshopFirstPathID = 2000,
  kPhotoshopClippingPathID = 2999,
};
// Paths are resources 2000 to 2998.
constexpr u32 kPhotoshopMaxPaths = 999;

// The 26-byte header of a Photoshop file, as it lies in the file.
#pragma pack(push, 2)
struct tPhotoshopHeader {
  u32 signature;  // "8BPS"
  u16 version;    // 1 PSD, 2 PSB
  u16 reserved[3];
  u16 channels;
  // High and low halves: rows = rows[0] * 65536 + rows[1].
  u16 rows[2];
  u16 columns[2];
  u16 depth;  // bits per channel
  // 0 bitmap, 1 greyscale, 2 indexed, 3 RGB, 4 CMYK, 5 HSL, 6 HSB,
  // 7 multichannel, 8 duotone, 9 Lab.
  u16 mode;
};
#pragma pack(pop)

// The resolution record (resource 1005, 16 bytes), in host order.
struct tPhotoshopResolution {
  u32 horizontal;  // 16.16 fixed point, pixels per inch
  u16 horizontalUnit;
  u16 widthUnit;
  u32 vertical;
  u16 verticalUnit;
  u16 heightUnit;
};

// The 28-byte header of a thumbnail resource, in host order.
struct tPhotoshopThumbnailHeader {
  u32 format;  // 0 raw pixels, 1 JFIF data
  u32 width;
  u32 height;
  u32 widthBytes;
  u32 totalSize;
  u32 compressedSize;
  u16 bitsPerPixel;
  u16 planes;
};

// The version information (resource 1057).
struct tVersionInfo {
  u32 version = 0;
  u8 hasRealMergedData = 0;
  u32 fileVersion = 0;
  CXString writer;
  CXString reader;
};

// Converts the header read from a file to host order in place, as one
// 32-bit value and eleven 16-bit words.
void swapPhotoshopHeader(tPhotoshopHeader* header);

// ---- Records

// The record `id` of the block: its Pascal name, its data and their size
// (all cleared first). A record followed by 4 bytes or more that are not a
// signature does not count as found.
bool getPhotoshopRsrc(const u8* block, u32 size, u16 id, const u8** name, const u8** data, u32* dataSize);
// Removes the record `id` from the block in `handle`: its Pascal name into
// `nameOut` (256 bytes; an empty name when there is none) and the offset
// where it began into *offset (0 when there is none). False, and nothing
// removed, when the walk meets a malformed record.
bool deletePhotoshopRsrc(u16 id, u32* offset, u8* nameOut, unsigned char** handle);
// Inserts a record at byte `offset` of the block in `handle`: "8BIM", `id`,
// the Pascal `name` (null: empty) and `dataSize` bytes of `data`, padded.
bool insertPhotoshopRsrc(const void* data, u32 dataSize, u16 id, u32 offset, const u8* name, unsigned char** handle);

// ---- Getters

// A copy of the record's data in a new handle.
bool photoshopGetAnpaHdl(const u8* block, u32 size, unsigned char*** out);
bool photoshopGetExifHdl(const u8* block, u32 size, unsigned char*** out);
bool photoshopGetICCProfile(const u8* block, u32 size, unsigned char*** out);
bool photoshopGetXMPMetadata(const u8* block, u32 size, unsigned char*** out);
// Where the record's data lie: their offset from the block's start and
// their size.
bool photoshopGetAnpaInfo(const u8* block, u32 size, u32* offset, u32* dataSize);
bool photoshopGetExifInfo(const u8* block, u32 size, u32* offset, u32* dataSize);
bool photoshopGetXMPInfo(const u8* block, u32 size, u32* offset, u32* dataSize);
// Only a record of exactly 16 bytes.
bool photoshopGetResInfo(const u8* block, u32 size, tPhotoshopResolution* out);
// The URL's bytes as multibyte text.
bool photoshopGetURLString(const u8* block, u32 size, CXString* out);
// The Pascal string at the start of the data (256 bytes); false when the
// data are empty.
bool photoshopGetClippingPath(const u8* block, u32 size, u8* pascalOut);
// The paths 2000, 2001, ... up to the first missing one, at most 999.
// Always true.
bool photoshopCountPaths(const u8* block, u32 size, u32* count);
// Path `index` (0 to 998): its Pascal name in the block, and a copy of its
// data in a new pointer block (ommNewPtr) that the caller disposes of.
bool photoshopGetPath(const u8* block, u32 size, u32 index, const u8** name, void** pathData, u32* pathSize);
// Cleared, then filled as far as the data reach; a text whose count
// overruns the data stays empty. False when there is no record.
bool photoshopGetVersionInfo(const u8* block, u32 size, tVersionInfo* out);
// Resource 1033 (*isOldForm true, pixels blue-green-red) or else 1036: the
// header in host order and the data behind it in `thumbnail`, which is
// emptied first. A record shorter than its header counts as absent.
bool photoshopGetJPEGThumbnail(const u8* block, u32 size, bool* isOldForm, unsigned char** thumbnail,
                               tPhotoshopThumbnailHeader* header);
// Channel ID to colour, the map cleared first. False without the record,
// with data of 4 bytes or fewer, or when the map fails; true with the map
// untouched when the data are too short for their count.
bool photoshopGetAlternateSpotColors(const u8* block, u32 size, CStdMap<int, CSpotColor>* map);
// The HDR toning record passed to CHDRTransform::initFromPtr.
bool photoshopGetHDRTransform(const u8* block, u32 size, CHDRTransform* transform);

// ---- Setters: delete, then insert at the same place with the old name.
// Empty content only deletes. Each answers the insertion's result, or the
// deletion's when nothing is inserted.

// Named "Caption" when the old record had no name or there was none.
bool photoshopSetAnpaHdl(unsigned char** iptc, unsigned char** handle);
bool photoshopSetExifHdl(unsigned char** exif, unsigned char** handle);
bool photoshopSetXMPMetadata(unsigned char** xmp, unsigned char** handle);
// The text's multibyte bytes, without terminator.
bool photoshopSetURLString(const CXString& url, unsigned char** handle);
bool photoshopSetResInfo(const tPhotoshopResolution& resolution, unsigned char** handle);

#endif  // PHOTOSHOP_RESOURCES_H
