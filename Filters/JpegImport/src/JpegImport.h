// CJpegImport: the filter of JPEG files (the JpegImport plug-in). Reading
// sets the image's size, resolution, colour data, compression, ICC profile
// name, creating software, URL and the XP texts, makes the thumbnail, and
// hands the embedded XMP, EXIF and IPTC blocks to the sub-filters of their
// class IDs (SubFilterClassIDs.h). Previews are the JPEG pixmaps
// (JPEGPixmap.h). Writing back puts the catalog's IPTC, XMP and EXIF values
// and the Photoshop URL into the metadata segments of the file and leaves
// the scan data as they were (JpegImportWrite.cpp).
//
// The filter keeps no state between calls beyond what the base class holds
// (host and options); each call scans into a record of its own, so calls
// from several threads at once are safe.

#ifndef JPEG_IMPORT_H
#define JPEG_IMPORT_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "JPEGReader.h"

class IAssetAccess;
class IAssetInformation;
class IDataStream;
class IPixmap;

// Where the IPTC data of a file were found.
enum tAnpaSource : u32 {
  kAnpaFromComments = 0,
  kAnpaFromPhotoshop = 1,
  kAnpaFromTrailer = 2,
  kAnpaFromResourceFork = 3,
};

class CJpegImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CJpegImport)
 public:
  CJpegImport();

  // 0x80000008 when the data stream does not open or holds no JPEG data;
  // else 0, with only the file-format fields set when the markers cannot be
  // scanned. Sub-filter failures are not reported.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IPixmap or IID_IColorSyncPixmap of at least `width` x `height` (0
  // and 0: full size) in *preview with one reference; 0x80000001 for any
  // other interface, 0x80000008 when the data cannot be scanned or decoded.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;
  // Writes changed IPTC (into the Photoshop resources, and into a comment
  // when the file kept it there), XMP, EXIF and URL. Unchanged values write
  // nothing. The file is written in one piece only after every edit has
  // succeeded in memory; a failed write puts the old bytes back. 0, or
  // 0x80000008 for a stream that does not open for writing or holds no
  // JPEG data, an edit of a file whose data do not start at its first byte,
  // or a failed step.
  using CFilterModule::writeAssetInformation;
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) override;

  // 1 when the stream holds FF D8 at offset 0 (3 bytes or more) or at 128
  // (131 bytes or more); sets the record's base offset accordingly.
  static int quickTest(IDataStream* stream, CJPEGinfo* info);
  // Scans the markers from the record's base offset through a 4096-byte
  // loader; 1 on success.
  static int getInformation(IDataStream* stream, CJPEGinfo* info);

 protected:
  ~CJpegImport() override = default;

  // The IPTC data of the asset with the 4-byte envelope header in front, in
  // a new handle of the caller's, and where they were found: the Photoshop
  // resources, else the comment segments that start with 0x1C, else the
  // IPTC trailer, else the resource fork. 0 when none holds any.
  int jpegGetAnpaHdl(IAssetAccess* asset, IDataStream* stream, const CJPEGinfo& info, tAnpaSource* source,
                     unsigned char*** out);

 private:
  // The image fields; the reader named by the Photoshop version resource,
  // when there is one, into *photoshopSoftware. The APP13 segment's own
  // identifier ("Photoshop 3.0") names the form of its resources, whatever
  // program wrote them, and so is no creating software.
  void transferData(IDataStream* stream, const CJPEGinfo& info, IAssetInformation* information,
                    CXString* photoshopSoftware);
  void getThumbnail(IDataStream* stream, const CJPEGinfo& info, IAssetInformation* information);
  // The JFIF or JFXX thumbnail, else the Photoshop one; with `largeOnly`
  // each only when its larger side reaches `size`. Null when none does.
  static CInterfacePtr<IPixmap> embeddedThumbnail(IDataStream* stream, const CJPEGinfo& info, u32 size,
                                                  bool largeOnly);
  // Hands the payloads of `items` to the sub-filter: one as a window onto
  // the stream, several concatenated.
  void readItemsWithSubFilter(_GUID subFilter, IDataStream* stream, const CItemList& items,
                              IAssetInformation* information);
  void readIPTC(IAssetAccess* asset, IDataStream* stream, const CJPEGinfo& info, IAssetInformation* information);
  void setXPTexts(const CJPEGinfo& info, IAssetInformation* information);
  // Sets `field` to the module string `stringID`.
  void setModuleString(IAssetInformation* information, const _GUID& field, unsigned stringID);

  // The write-back's steps (JpegImportWrite.cpp), each on the memory image
  // of the file; a step runs only while the write-back has not failed.
  struct tWriteBack;
  void writeURL(tWriteBack& write, IAssetInformation* information);
  void writeIPTC(tWriteBack& write, IAssetAccess* asset, IAssetInformation* information);
  void writeXMP(tWriteBack& write, IAssetInformation* information);
  void writeEXIF(tWriteBack& write, IAssetInformation* information);
  void writePhotoshopResources(tWriteBack& write);
  // Lets the TIFF filter, found through the host's filter manager, write
  // the EXIF fields of `information` into the TIFF structure of
  // `exifBlock`, trying its formats in turn; 1 on the first success, 0 when
  // every format failed or the filter is not there.
  int writeExifData(IAssetInformation* information, IAssetAccess* exifBlock);
};

#endif  // JPEG_IMPORT_H
