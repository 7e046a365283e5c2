// CAsfImport: the filter of Windows Media files (the AsfImport plug-in),
// which use the Advanced Systems Format: Windows Media Video files, and
// Windows Media Audio files, those whose header names sound alone. It
// reads the header (WMVReader.h) into the picture size, duration, frame
// rate, bit rates, audio format, content description, descriptors and
// codec fields, and takes a thumbnail frame from the movie through the
// movie services at the time its settings (WMVSettings.h) name. A header
// that cannot be read, and packets cut short of where the data object
// says they end, are reported to the cataloger (AssetInformationText.h).
// Its previews are the movie itself. It writes nothing back.

#ifndef ASF_IMPORT_H
#define ASF_IMPORT_H

#include "COrvanObjectFactory.h"
#include "FilterModule.h"

class CWMVReader;
class IAssetAccess;
class IAssetInformation;

// {79D999C0-A3A4-47B8-A32D-AF8110FDAAAE}
inline constexpr _GUID CLSID_AsfImport = {0x79D999C0, 0xA3A4, 0x47B8, {0xA3, 0x2D, 0xAF, 0x81, 0x10, 0xFD, 0xAA, 0xAE}};

class CAsfImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CAsfImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CAsfImport();

  static constexpr const _GUID& guid = CLSID_AsfImport;

  // 0x80000008 when the asset (or the movie that holds a shot) has no ASF
  // header object first, or is of the other format (audio: a header that
  // names sound and no video, or, unreadable, the name .wma; a shot is a
  // video); else 0, also when the header cannot be read, in which case
  // only the file format is set and the problem reported.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IQuickTimeMovie: the movie of the asset. Other kinds: 0x80000001.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode showAboutDialog() override;

  // Whether `access`, or for a shot the movie that holds it, is a Windows
  // Media file.
  static int quickTest(IAssetAccess* access);

 protected:
  ~CAsfImport() override = default;

 private:
  void storeHeader(const CWMVReader& reader, IAssetInformation* info);
  // The text of string `id` of the plug-in's resources.
  CXString resourceText(u32 id);
  void storeThumbnail(const CWMVReader& reader, IAssetInformation* info);
};

#endif  // ASF_IMPORT_H
