// CZeissReader: the metadata of Zeiss microscope images ("zvi" compound
// files), kept in tag streams, for the compound-document filter: the tag
// stream's parser, the fields the root's "Tags" stream fills, the header
// of an image item, and the thumbnails (stored, or the image itself).

#ifndef ZEISS_READER_H
#define ZEISS_READER_H

#include "ZeissTags.h"

class CByteReader;
class IAssetInformation;
class IFieldSupport;
class IFilterMgr;
class IStructStorage;

// The header at the start of an image item's "Contents" stream.
struct tZVIImageHeader {
  u32 version = 0;
  u32 type = 0;
  u32 width = 0;
  u32 height = 0;
  u32 depth = 0;
  u32 pixelFormat = 0;
  u32 count = 0;
  u32 bitsPerPixel = 0;
  u32 pageKey = 0;
  u32 channelKey = 0;
};

// Called for each tag of a stream: answers false to end the parse as
// failed; may clear *goOn to end it after this tag.
typedef bool (*tZeissTagProc)(const CTagEntry& tag, void* context, int* goOn);

class CZeissReader {
 public:
  // Parses the stream `streamName` of `storage` (for "Tags" after 16 bytes
  // that are skipped): the version value 0x20001000, the tag count, then
  // the tags while the procedure says go on. False when the stream is
  // missing, the version differs, a tag cannot be read or the procedure
  // answers false.
  static bool parseTagStream(IStructStorage* storage, const char* streamName, tZeissTagProc proc, void* context);

  // Sets the colour mode to its enum value 2, then the fields of the tags
  // of the root's "Tags" stream that `info` wants and `fields` declares;
  // a field `info` wants but `fields` does not declare ends the reading.
  // Fields set before a damaged tag stay set.
  static void readAssetInformation(IStructStorage* root, IFieldSupport* fields, IAssetInformation* info);

  // The thumbnail with one reference: source 0 the image itself (its
  // items as a paged pixmap), source 1 the picture of the root's
  // "Thumbnail" stream, source 2 the same only when its larger side is at
  // least `size`. Every other source fails. `filters` may be null.
  static bool getPixmap(IFilterMgr* filters, IStructStorage* root, int source, int size, IPixmap** pixmap);

  // The header of an item's "Contents": typed values, then raw words that
  // must repeat the size and pixel format. The reader stops at the first
  // pixel. False when a value has the wrong type or a check fails.
  static bool readImageHeader(CByteReader& reader, tZVIImageHeader* header);
};

#endif  // ZEISS_READER_H
