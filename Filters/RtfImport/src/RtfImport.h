// CRtfImport: the filter plug-in of Rich Text Format documents and RTFD
// packages (RtfImport). It knows a document by its name extension ("rtf",
// or "rtfd" for a package whose "TXT.rtf" it reads) and its first bytes
// "{\rtf1"; fills the document properties of the information group, the
// page size, the names of the fonts used, optionally the document's text
// (RTFSettings.h says how much), and a thumbnail of the document
// (CRTFParser::getRTFPreview), which it also hands out as a preview. It
// never writes into files.

#ifndef RTF_IMPORT_H
#define RTF_IMPORT_H

#include "COrvanObjectFactory.h"
#include "FilterModule.h"
#include "RTFSettings.h"

class IAssetAccess;
class IAssetInformation;
class IPixmap;
struct tRTFDate;

class CRtfImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CRtfImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // {497A3E31-7CED-4105-A8F5-BE6719FC2B9D}
  static constexpr _GUID guid = {0x497A3E31, 0x7CED, 0x4105, {0xA8, 0xF5, 0xBE, 0x67, 0x19, 0xFC, 0x2B, 0x9D}};

  CRtfImport();

  // Module string 100.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0: there is nothing to show.
  tResultCode showAboutDialog() override;
  // The document's properties, sizes, fonts, text and thumbnail: 0, or
  // 0x80000008 with nothing written for an asset that is not RTF, a format
  // index other than 0, or a document that does not parse. A thumbnail
  // that cannot be drawn is left out.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // The document's picture at its view size, whatever `width` and `height`
  // ask: 0, 0x80000001 for a type other than IID_IPixmap, 0x80000008 for
  // an asset that is not RTF or without a picture.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;
  // 1: no setup; the settings are edited through the options keys.
  tResultCode hasSetup(unsigned formatIndex) override;
  tResultCode showSetupDialog(unsigned formatIndex, int* changed) override;
  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override;

  // Whether the asset is an RTF document of format 0: an "rtf" file that
  // begins "{\rtf1", or an "rtfd" package holding such a "TXT.rtf", which
  // is handed out with one reference in *contained when that is not null.
  // Asks with the thread's errors silenced.
  static bool quickTest(IAssetAccess* asset, unsigned formatIndex, IAssetAccess** contained);
  // The settings from the options object, each missing or unreadable one
  // (and a negative maximum) at its default.
  void loadSettings(tRTFSetupValues* values);
  // Sets a date field from year, month, day, hour and minute, counted as
  // seconds since 1970-01-01 00:00 without a time zone; year 0 (no date)
  // or a month past 12 sets nothing.
  static void setDateInfo(IAssetInformation* info, const _GUID& field, const tRTFDate& date);

 protected:
  ~CRtfImport() override = default;
};

// Whether the asset's data stream holds at least 7 bytes and begins
// "{\rtf1".
bool checkAssetDataStream(IAssetAccess* asset);

#endif  // RTF_IMPORT_H
