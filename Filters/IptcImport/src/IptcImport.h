// CIptcImport: the filter of IPTC IIM records (the IptcImport plug-in): the
// filter of Macintosh files of type 'IPTC', and above all the sub-filter
// through which other filters read and write the record of their files
// (Photoshop image resource 1028, the IPTC data of TIFF files) and of an
// 'ANPA' resource, which the framework hands over with g_kuiaAnpaHeader in
// front. The datasets of anpaVelmoraMap become field values and edits go
// back into them; texts are in the encoding of the module option
// OID_IPTC_ENCODING (IptcFilterOptions.h), UTF-8 without one.
//
// Like the XMP filter it answers no ISubFilter: the framework's sub-filter
// call falls back to IFilter1::readAssetInformation and
// IFilter3::writeAssetInformation. Reading is in IptcImportRead.cpp,
// writing in IptcImportWrite.cpp.

#ifndef IPTC_IMPORT_H
#define IPTC_IMPORT_H

#include <optional>
#include <string>

#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "FilterModule.h"

class CANPAUtils;
class IAssetAccess;
class IAssetInformation;
class IDataStream;

// A dataset of the map and the field it holds.
struct tAnpaMapEntry {
  const _GUID* field;
  u8 record;
  u8 dataset;
  // In bytes for keywords and supplemental categories, else in characters.
  u32 maxLength;
};

inline constexpr unsigned kAnpaMapSize = 34;
extern const tAnpaMapEntry anpaVelmoraMap[kAnpaMapSize];

class CIptcImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CIptcImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CIptcImport();

  // Sets the values of the mapped datasets the information may set, and
  // the file format of a stand-alone record; 0, or 0x80000008 when the
  // stream does not open or holds no record.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // Writes the values of `info` into the record of the asset's data
  // stream, and the record and caption into the existing 'ANPA' and 'TEXT'
  // resources of its fork (the 'TEXT' ones only when the write removed or
  // set the caption). 0 when the record was changed; 0x80000008, with
  // the stream untouched, when nothing was to change or a step failed.
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  tResultCode showAboutDialog() override;
  // 1 while no user interface can be shown, as here: the encoding is set
  // through the module options only.
  tResultCode hasSetup(unsigned formatIndex) override;
  tResultCode showSetupDialog(unsigned formatIndex, int* changed) override;

  // 1 when the stream is not empty and begins with 0x1C; the stream is
  // left at 0.
  static int quickTest(IDataStream* stream);

 protected:
  ~CIptcImport() override = default;

 private:
  // The converter name of the configured encoding ("" for UTF-8).
  std::string loadSettings();
  void readDataset(const tAnpaMapEntry& entry, const std::string& data, const std::string& encoding,
                   IAssetInformation* info, CXString* keywords, CXString* categories);
  bool writeRow(const tAnpaMapEntry& entry, IAssetInformation* info, const std::string& encoding, CANPAUtils* editor,
                std::optional<CXString>* caption, bool* changed);
  bool writeStringRow(const tAnpaMapEntry& entry, const CXString& text, const std::string& encoding,
                      CANPAUtils* editor, std::optional<CXString>* caption);
  bool writeEnumRow(const tAnpaMapEntry& entry, IAssetInformation* info, CANPAUtils* editor);
  // Copies the record of `stream` from `offset` on into every 'ANPA'
  // resource of the asset's fork, and the caption, when the write removed
  // or set it, into every 'TEXT' one.
  void setResourceData(IAssetAccess* asset, IDataStream* stream, u64 offset, const std::optional<CXString>& caption);
};

#endif  // IPTC_IMPORT_H
