// The JPEG reader core that every JPEG-reading deliverable compiles in: it
// scans the marker segments of JPEG data up to the first start-of-scan into
// a CJPEGinfo record, reads the few tags of the first EXIF IFD that filters
// need directly, and decodes the image, scaled by 1/2, 1/4 or 1/8 on
// request, row by row into a caller's callback.
//
// Everything read here comes from untrusted files. A scan records a segment
// item only when the segment holds its header and the whole item; the
// decoder bounds libjpeg's memory and the number of progressive scans, so
// that a few hundred bytes cannot demand gigabytes or minutes.
//
// Decoding links libjpeg-turbo (API 62) directly: the base library's
// run-time bridge offers neither buffered-image mode nor replaceable source
// managers. libjpeg's error exit leaves by longjmp from frames that hold no
// object with a destructor (see JPEGReader.cpp).
//
// Scans and decoders answer 0 or 0x80000008 and record no error of their
// own; only getStringFromIFD records one, when memory runs out. All
// functions are reentrant: their state lives in the caller's record, loader
// and the decoder's stack frame.

#ifndef JPEG_READER_H
#define JPEG_READER_H

#include "CListOf.h"
#include "CXString.h"
#include "OrvanTypes.h"

class CCthThread;
class CDataLoading;
class IDataStream;
struct JPEGParam;
struct jpeg_decompress_struct;

// What a scan, a decode or a concatenation answers on failure.
constexpr int kjpegReaderFailed = int(0x80000008);

// One segment's payload: the absolute offset of its first byte in the
// stream (or its offset from the start of a memory block) and its length.
struct tMarkerItem {
  u64 offset = 0;
  u32 length = 0;
};

// The payloads of one kind of segment, in file order.
class CItemList : public CListOf<tMarkerItem> {
 public:
  // 0 when memory runs out; the list is then unchanged.
  virtual int append(u64 offset, u32 length);
  // 0 for an index outside the list.
  virtual int get(int index, u64* offset, u32* length) const;
  // The sum of all lengths; 0 when it does not fit 32 bits.
  virtual int getItemDataLength(u32* total) const;
};

// Thumbnail kinds of the JFIF and JFXX segments.
enum tJPEGThumbnailKind : u32 {
  kjpegThumbnailRGB = 0,      // 3 bytes a pixel
  kjpegThumbnailJPEG = 1,     // JPEG data
  kjpegThumbnailPalette = 2,  // a 768-byte RGB palette, then a byte a pixel
};

// The result of a scan. Numbers are 0 (the orientation 1) until the scan
// finds them.
class CJPEGinfo {
 public:
  CJPEGinfo();
  virtual ~CJPEGinfo();
  CJPEGinfo(const CJPEGinfo&) = delete;
  CJPEGinfo& operator=(const CJPEGinfo&) = delete;

  // Clears every number (orientation 1), list, text and the identifier.
  virtual void reset();

  // Concatenates the payloads of every item of `list`, in list order, into
  // a new handle in *out: read from the stream at each item's offset, or
  // copied from the `size` bytes at `data`, where an item is cut at the
  // block's end and one starting at or past it fails. 0, with no handle
  // left, for an empty list, a total of 0 or a failed read.
  static int getItemDataHdl(IDataStream* stream, const CItemList& list, u8*** out);
  static int getItemDataHdl(const u8* data, u32 size, const CItemList& list, u8*** out);

  u32 m_width = 0;
  u32 m_height = 0;
  u32 m_components = 0;
  u32 m_jfifUnit = 0;  // 0 none, 1 dots per inch, 2 dots per centimetre
  u32 m_jfifXDensity = 0;
  u32 m_jfifYDensity = 0;
  u32 m_exifUnit = 0;  // 0 none, 1 inch, 2 centimetre
  u32 m_exifXResolution = 0;
  u32 m_exifYResolution = 0;
  u32 m_frameMarker = 0;  // 0xC0 to 0xCF or 0xF7
  u32 m_orientation = 1;
  u32 m_thumbnailWidth = 0;
  u32 m_thumbnailHeight = 0;
  u32 m_thumbnailKind = 0;  // a tJPEGThumbnailKind
  CItemList m_thumbnails;
  CItemList m_iptc;
  CItemList m_photoshop;
  CItemList m_exif;
  CItemList m_icc;
  CItemList m_xmp;
  CItemList m_helios;
  // 128 when the JPEG data start 128 bytes into the stream. Set by the
  // caller before a stream scan; every scan clears it, as item offsets are
  // absolute.
  u32 m_baseOffset = 0;
  // The identifier of the first Photoshop APP13 segment, or of a "Storm"
  // one, zero-terminated.
  char m_identification[256] = {};
  CXString m_xpTitle;
  CXString m_xpComment;
  CXString m_xpAuthor;
  CXString m_xpKeywords;
  CXString m_xpSubject;
};

// ---- Scanning

// Scans the `size` bytes at `data`.
int jpegGetInfo(const u8* data, u32 size, CJPEGinfo* info);
// Scans through the loader from the cursor, which must stand at the start
// of the JPEG data (callers use a 4096-byte buffer). Stricter than the
// memory form in one point: "JFIF", "JFXX" and "Exif" need their
// terminating zero. A failed scan keeps what was read before the failure.
int jpegGetInfoDL(CDataLoading* loader, u8** cursor, CJPEGinfo* info);

// Reads orientation, resolution and the XP texts from the first IFD of an
// EXIF block (the TIFF structure behind "Exif\0\0"). Returns 1; blocks it
// cannot read leave the record as it was, but for the orientation, which
// is set to 1 first.
int readExifInformation(const u8* block, u32 size, CJPEGinfo* info);
// Sets `out` to the XP text of the 12-byte IFD entry at `entry` (inside
// the block), whose value lies at `valueOffset`: the UTF-16 little-endian
// text of a BYTE value of an even count above 4 (`bigEndian` tells the
// order of the entry's type and count only), with one terminating zero
// dropped; empty for any other entry or a value
// that leaves the block. 0, with error 1000, when memory runs out.
int getStringFromIFD(const u8* block, u32 size, const u8* entry, int valueOffset, int bigEndian, CXString* out);

// ---- Decoding

// Takes one output row of the pass (`row` 0 first); 0 stops the decode,
// which then fails.
typedef int (*tJPEGRowCallback)(u8* data, u32 row, JPEGParam* param);
// libjpeg's restart-marker resynchronisation handler (its `boolean` is int).
typedef int (*tJPEGResyncHandler)(jpeg_decompress_struct* decompressor, int desired);

// Decode the whole image, or scaled to exactly `width` x `height` (0 and 0:
// full size), handing each row to the callback: 8-bit grey, 24-bit RGB or
// 32-bit CMYK. With `convert` set grey levels are inverted (the base
// library's maps keep 0 as white) and CMYK becomes 24-bit RGB. A first
// pass resyncs damaged restart markers by ignoring them; when it fails and
// the calling thread is not being stopped, a second, tolerant pass with
// libjpeg's own resync accepts the rows it can decode.
int jpegDecompressFromPtr(const u8* data, u32 size, int convert, tJPEGRowCallback callback, JPEGParam* param, u32 width,
                          u32 height);
// Reads the stream through its own 32768-byte loader; the JPEG data start
// at offset 0, or at 128 in a stream longer than 130 bytes.
int jpegDecompress(IDataStream* stream, int convert, tJPEGRowCallback callback, JPEGParam* param, u32 width,
                   u32 height);
// Decodes from the cursor; the second pass starts at the same position.
int jpegDecompressDL(CDataLoading* loader, u8** cursor, int convert, tJPEGRowCallback callback, JPEGParam* param,
                     u32 width, u32 height);

// The component count of the frame header that the decoder reads, which
// is the number of bytes a pixel of its rows has (grey, RGB and CMYK
// unconverted); 0 when it reads no frame. A caller that sizes its rows by
// a scan checks it first: the scan may be misled into another frame (a
// DNL segment longer than the scan skips can hide one). The stream form
// finds the data as jpegDecompress does.
u32 jpegGetFrameComponentsFromPtr(const u8* data, u32 size);
u32 jpegGetFrameComponents(IDataStream* stream);

// One decoding pass over a memory block or a loader. Polls `thread` (may be
// null) for a stop after every strip: a stop fails the decode with no
// partial acceptance. With `tolerant` set a failure after at least one
// delivered row counts as success; a progressive image that completed one
// output pass succeeds anyway.
int JPEGdecompress(const u8* data, u32 size, int convert, tJPEGRowCallback callback, JPEGParam* param,
                   tJPEGResyncHandler resync, int tolerant, u32 width, u32 height, CCthThread* thread);
int JPEGdecompressDL(CDataLoading* loader, u8** cursor, int convert, tJPEGRowCallback callback, JPEGParam* param,
                     tJPEGResyncHandler resync, int tolerant, u32 width, u32 height, CCthThread* thread);

// The first pass's resync: drops the unexpected marker and decodes on as if
// the restart interval were intact.
int jpegIgnoreRestartMarker(jpeg_decompress_struct* decompressor, int desired);

// Sets the decompressor's scale to the first of 1/1, 1/2, 1/4 and 1/8 that
// gives exactly `width` x `height`; 0 when none does. REQUIRES: its header
// was read.
int calculateScale(jpeg_decompress_struct* decompressor, u32 width, u32 height);

// Converts `pixels` 4-byte CMYK pixels (255 = full ink) in place into
// 3-byte RGB ones with the base library's conversion.
void convert_CMYK_to_RGB(u8* row, int pixels);

#endif  // JPEG_READER_H
