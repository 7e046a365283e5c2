// CPsdImport: the filter of Photoshop documents, PSD and the large-document
// form PSB (the PsdImport plug-in). Reading sets the image's size,
// resolution, colour data, paths, layers, compression, URL, ICC profile
// name and creating software from the header and the image resources
// (PhotoshopInfo.h), makes the thumbnail, and hands the embedded XMP, EXIF
// and IPTC data to the sub-filters of their class IDs (SubFilterClassIDs.h).
// Previews are the Photoshop pixmaps (PhotoshopPixmap.h). Writing back puts
// the catalog's IPTC and XMP values into the image resources and rewrites
// the resource block in place (PsdWriteBack.cpp).
//
// The filter keeps no state between calls beyond what the base class holds
// (host and options); each call builds a description of its own, so calls
// from several threads at once are safe.

#ifndef PSD_IMPORT_H
#define PSD_IMPORT_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CRasterFilterModule.h"
#include "PhotoshopInfo.h"

class IAssetInformation;
class IPixmap;

// Where getImage takes its picture from: the sources of the thumbnail
// option.
enum tPsdImageSource : int {
  kpsdImageComposite = 0,
  kpsdImageStoredAnySize = 1,
  kpsdImageStoredLargeEnough = 2,
};

class CPsdImport : public CRasterFilterModule {
  ORVAN_DECLARE_CREATABLE(CPsdImport)
  // Neither sub-filter nor category fields: the map lists only what the
  // filter serves.
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  CPsdImport();

  // 1 for the PSD row, 0 for every other index.
  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override;
  // The quick test's answer: 0x80000008 when the asset is not a document
  // of the format, else 0, with only the file-format fields set when the
  // description cannot be made. Sub-filter failures are not reported.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IPixmap (the merged image with its layer pages, else the stored
  // thumbnail) or IID_IColorSyncPixmap in *preview with one reference;
  // 0x80000001 for any other interface, before the asset is opened. The
  // size asked for is not used.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;
  // Writes changed IPTC (resource 1028) and XMP (1060) into the document's
  // image resources. Unchanged values write nothing. A failed rewrite puts
  // the document back as it was. 0, or 0x80000008 for resource-fork
  // documents, a document that cannot be described or a failed write.
  using CFilterModule::writeAssetInformation;
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) override;

 protected:
  ~CPsdImport() override = default;

  // The picture of `source` (tPsdImageSource) in *pixmap with one
  // reference; the composite has its layers as pages when `withLayers`.
  // kcomFailure for an unknown source or a picture that cannot be had.
  tResultCode getImage(const tPhotoshopInfo& info, int source, u32 minimumEdge, int withLayers, IPixmap** pixmap);
  // The stored thumbnail (resource 1033, else 1036) as a memory pixmap,
  // red, green, blue; with `minimumEdge` not 0, only when its larger edge
  // reaches it. kcomFailure otherwise.
  tResultCode getStoredPixmap(const tPhotoshopInfo& info, u32 minimumEdge, IPixmap** pixmap);
  // The IPTC data of the document in a new handle of the caller's, after
  // the envelope header when `withHeader`: resource 1028, else the 'ANPA'
  // resource of the resource fork. False when neither holds any.
  bool getAnpaData(const tPhotoshopInfo& info, IAssetAccess* asset, int withHeader, unsigned char*** iptc);

 private:
  void transferData(const tPhotoshopInfo& info, IAssetInformation* information);
  void setPathFields(const tPhotoshopInfo& info, IAssetInformation* information);
  void getThumbnail(const tPhotoshopInfo& info, IAssetInformation* information);
  // Hands the data of a resource to the sub-filter through a window onto
  // the document.
  void readResourceWithSubFilter(const tPhotoshopInfo& info, _GUID subFilter,
                                 bool (*locate)(const u8*, u32, u32*, u32*), IAssetInformation* information);
  void readIPTC(const tPhotoshopInfo& info, IAssetAccess* asset, IAssetInformation* information);
  // Sets `field` to the module string `stringID`.
  void setModuleString(IAssetInformation* information, const _GUID& field, unsigned stringID);

  // The write-back's steps (PsdWriteBack.cpp): each may replace the block
  // in `*block` and answers whether it did.
  bool writeIPTCIntoBlock(const tPhotoshopInfo& info, IAssetInformation* information, unsigned char** block);
  bool writeXMPIntoBlock(IAssetInformation* information, unsigned char** block);
};

#endif  // PSD_IMPORT_H
