// CImageServerImport: the filter that catalogs images through the OPI
// server installed on the same machine. It offers exactly the formats the
// server has a manager for (HeliosFormat.h), reads an image's information
// by running the server's image-information tool, and makes thumbnails and
// previews by having the server's layout tool write the image as an
// uncompressed Photoshop file that CPhotoshopPixmap reads. QuarkXPress and
// InDesign documents are described from the server's XPV preview files
// instead.
//
// Without a server (no tools) the filter offers no formats. It takes no
// lock of its own but the one of its format list, which initialize and
// every getIndSupportedFormatIdentifier extend (entries are never removed
// while the filter lives); every read or preview runs its own tools with
// its own temporary files.

#ifndef IMAGE_SERVER_IMPORT_H
#define IMAGE_SERVER_IMPORT_H

#include <mutex>

#include "COrvanObjectFactory.h"
#include "FilterModule.h"
#include "HELIOSUtils.h"
#include "HeliosFormat.h"

class IPixmap;

class CImageServerImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CImageServerImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // {09554D41-2447-11D6-B612-0050BAEBA6C7}
  static constexpr _GUID guid = {0x09554D41, 0x2447, 0x11D6, {0xB6, 0x12, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

  CImageServerImport();

  // The framework's (0x80000008 when it fails), then the format list; 0.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0, nothing shown.
  tResultCode showAboutDialog() override;
  tResultCode countSupportedFormats(unsigned* count) override;
  tResultCode getIndSupportedFormat(unsigned index, unsigned language, unsigned short** name) override;
  // In lower case.
  tResultCode getIndDefaultExtension(unsigned index, unsigned short** text) override;
  tResultCode getIndDefaultMacType(unsigned index, unsigned short** text) override;
  tResultCode getIndDefaultMacSignature(unsigned index, unsigned short** text) override;
  // Loads the format list again first, then the MIME type.
  tResultCode getIndSupportedFormatIdentifier(unsigned index, unsigned short** identifier) override;
  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override;
  // 0x80000008 when the asset is not of the format or the server's tool
  // gives no usable information.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // An IPixmap only (0x80000001 for another type), at the image's own
  // size; the requested size is not used.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

  // Runs the server-information tool and adds the formats of its
  // managers; false, the list as it was, when the tool gives nothing.
  bool loadFormatList();

 protected:
  ~CImageServerImport() override = default;
  void OnFinalRelease() override;

 private:
  // A copy of format `index`; false past the list.
  bool formatAt(unsigned index, CHeliosFormat* format);
  bool quickTest(IAssetAccess* asset, unsigned index, CHeliosFormat* detected);
  tResultCode formatText(unsigned index, CXString CHeliosFormat::*text, unsigned short** out);

  tResultCode readPageLayoutInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info);
  tResultCode readImageInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info);
  void setImageValues(const tImageInfo& image, IAssetInformation* info);

  // The image-information tool's record for `file`, and its whole output
  // (LF made CR) when `text` is given.
  bool getInformation(const osFileSpec& file, tImageInfo* image, CDocInfo* doc, CXString* text);
  // The layout tool's rendering of `file` fitted into the maxima (0: the
  // image's own size).
  bool getPixmap(const osFileSpec& file, const tImageInfo& image, u32 maxWidth, u32 maxHeight, IPixmap** pixmap);
  void getThumbnail(const osFileSpec& file, const tImageInfo& image, IAssetInformation* info);

  std::mutex m_formatsLock;
  tHeliosFormatList m_formats;  // guarded by m_formatsLock
};

#endif  // IMAGE_SERVER_IMPORT_H
