// CPngImport: the filter of PNG images and of the JNG and MNG formats of
// the same family (the PngImport plug-in). Reading sets the image's size,
// resolution, colour mode, ICC profile name and standard texts from the
// chunks, makes the thumbnail, and hands the XMP of a text chunk or of the
// resource fork and the fork's IPTC data to the sub-filters of their class
// IDs (SubFilterClassIDs.h). Thumbnails and previews are the base library's
// PNG pixmap (CPNGPixmap.h) for PNG and the MNG pixmap (MNGPixmap.h) for
// JNG and MNG. Writing back (PngImportWrite.cpp) puts the catalog's XMP
// into a PNG file's iTXt chunk and an existing XMP resource of its fork,
// and its IPTC into an existing 'ANPA' resource.
//
// The filter keeps no state between calls beyond what the base class holds
// (host and options); each call scans into a record of its own.

#ifndef PNG_IMPORT_H
#define PNG_IMPORT_H

#include <string>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"

class CPNGInfo;
class IAssetAccess;
class IAssetInformation;
class IDataStream;
class IPixmap;

class CPngImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CPngImport)
 public:
  // The format indexes of the format table.
  enum : unsigned { kPNG = 0, kJNG = 1, kMNG = 2 };

  CPngImport();

  // 0x80000008 when the data stream does not open or does not start with
  // the format's signature; else 0, with only the file-format fields and
  // the thumbnail set when the chunk sequence is damaged. Sub-filter
  // failures are not reported.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IPixmap at full size, whatever size is asked, in *preview with one
  // reference; 0x80000001 for any other interface (the file is not opened),
  // 0x80000008 when the data cannot be decoded.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;
  // PNG only: the XMP sub-filter writes `info` into the file's packet (an
  // empty one when there is none or it is compressed); a changed packet
  // replaces the XMP chunk by an uncompressed iTXt chunk, or goes in front
  // of the first IDAT chunk, and into the fork's XMP resource if it has
  // one. 0 when the packet was written or unchanged; 0x80000008, with the
  // file as it was, for JNG and MNG, a failing sub-filter or a failed edit.
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) override;

  // 1 when the stream holds at least 9 bytes and starts with the 8-byte
  // signature of the format at `formatIndex`; 0 for other indexes.
  static int quickTest(IDataStream* stream, unsigned formatIndex);

 protected:
  ~CPngImport() override = default;

  // The fork's XMP resource: type '8BIM', named "XMP".
  static constexpr u32 kPhotoshopResource = 0x3842494D;
  static constexpr u8 kXMPResourceName[] = "\x03XMP";

  // The data of the fork's '8BIM' resource named "XMP" as a new asset with
  // one reference; kcomFailure when there is none.
  tResultCode getXMPAssetAccessFromRsrc(IAssetAccess* asset, IAssetAccess** out);

 private:
  void transferData(IAssetAccess* asset, const CPNGInfo& info, IAssetInformation* information);
  // The fork's first 'STR ' resource when it is not empty, else `chunks`.
  static CXString creatingSoftware(IAssetAccess* asset, const CXString& chunks);
  void readXMP(IAssetAccess* asset, const CPNGInfo& info, IAssetInformation* information);
  void readIPTC(IAssetAccess* asset, IAssetInformation* information);
  void getThumbnail(IDataStream* stream, unsigned formatIndex, IAssetInformation* information);
  // The packet the XMP sub-filter made of the file's and `information`.
  bool writtenPacket(const CPNGInfo& info, IAssetInformation* information, std::string* packet);
  // Best effort, with errors silenced.
  void writeXMPToRsrc(IAssetAccess* asset, const std::string& packet);
  // The picture of the format; null, with the error recorded, when it
  // cannot be made.
  static CInterfacePtr<IPixmap> makePixmap(IDataStream* stream, unsigned formatIndex);
};

#endif  // PNG_IMPORT_H
