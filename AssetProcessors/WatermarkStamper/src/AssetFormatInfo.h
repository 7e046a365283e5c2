// CAssetFormatInfo: what the watermark processor needs to know of its
// source's file format to write the result in the same one: the format
// told from the first bytes, the pixel converter's parameter string for
// it, the source's IPTC and XMP data for the converter to embed, for PNG
// the interlace method, the resolution and the safe-to-copy chunks, and
// for JPEG the EXIF block, which are carried into the written file
// unchanged.
//
// Every byte read here comes from the source file: TIFF and PNG structures
// are read through the bounded reader, a damaged structure only yields
// fewer facts, and no range taken from the file reaches past its end.

#ifndef WATERMARKSTAMPER_ASSET_FORMAT_INFO_H
#define WATERMARKSTAMPER_ASSET_FORMAT_INFO_H

#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

class CAssetFormatInfo {
 public:
  // A byte range of the source file.
  struct tDataPart {
    u64 offset;
    u64 length;
  };

  // Format numbers: the pixel converter's output formats.
  enum : u32 {
    kJPEG = 0,
    kTIFF = 1,
    kBMP = 2,
    kPDF = 3,  // never detected
    kSCT = 4,
    kPNG = 5,
    kPCX = 6,
    kGIF = 7,
  };

  // Tells the format of the asset's data and, for PNG, reads its facts. 0
  // for data shorter than 7 bytes (no error) or of none of the formats
  // (error 51012).
  int readInfo(IAssetAccess* asset);
  int readInfo(IDataStream* stream);
  // The converter's parameter string for the format; 0 for a format
  // number above 7.
  int createParametersString(CXString* out) const;
  // The source's IPTC (in the converter's form: four lead-in bytes, then
  // the datasets) and XMP (one packet) streams; either is null when the
  // source has none. JPEG gives both (and its EXIF block becomes the part
  // to carry), TIFF its XMP, other formats none. Always 1.
  int getMetadataStreams(IAssetAccess* asset, CInterfacePtr<IDataStream>* iptc, CInterfacePtr<IDataStream>* xmp);
  // Copies the source's safe-to-copy PNG chunks into the written PNG file,
  // just before its first IDAT chunk, or a JPEG source's EXIF block (which
  // getMetadataStreams found) into a segment after the written file's
  // JFIF segment. 1 when there is nothing to carry or all was carried; 0
  // when the written file is of another format or a read, resize or write
  // fails.
  int writeAdditionalMetadata(IAssetAccess* source, IAssetAccess* destination);
  // One stream over the ranges of `stream`: none for an empty list, a
  // window onto `stream` for one range (*isWindow set), else a copy of the
  // ranges joined in list order. `lead` bytes go first, in a copy. 0 when
  // the copy cannot be made.
  static int getItemListAsStream(IDataStream* stream, const std::vector<tDataPart>& list, const u8* lead,
                                 u32 leadSize, CInterfacePtr<IDataStream>* out, bool* isWindow);

  u32 m_format = 0;
  u32 m_interlaced = 0;
  // The offset of the first IDAT chunk, 0 when none was found.
  u64 m_insertPosition = 0;
  // Pixels per inch from a pHYs chunk, 0 when none.
  double m_resolution = 0;
  // PNG chunks, or the payload of a JPEG's EXIF segment.
  std::vector<tDataPart> m_parts;
  // Held while a handed-out stream is a window onto the source's data.
  CInterfacePtr<IAssetAccess> m_metadataSource;

 private:
  void parsePNG(IDataStream* stream, u64 size);
  // The XMP packet of a TIFF file's first IFD, when it is longer than 4
  // bytes.
  static bool parseTIFF(IDataStream* stream, tDataPart* xmp);
  u64 calculateBytesToInsert() const;
};

#endif  // WATERMARKSTAMPER_ASSET_FORMAT_INFO_H
