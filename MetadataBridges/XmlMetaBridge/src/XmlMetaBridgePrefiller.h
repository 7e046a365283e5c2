// CXmlMetaBridgePrefiller: the read-only metadata bridge that fills field
// values of newly read assets from hand-written prefill files. A file named
// ".VelmoraPrefill.xml" in a folder gives values to every file asset below
// that folder:
//
//   <VelmoraMetadataRoot>
//     <RecordFields>
//       <Field><Name>Caption</Name><UID>{...}</UID><Value>Harbour</Value></Field>
//       ...
//
// A field is found by "UID" (the braced GUID text), else by "Name" in the
// module's default language, language 0 or any installed one, and its
// "Value" text is converted by the field's type: string; Boolean ("1",
// "true", "yes" / "0", "false", "no", any case); integer and enumeration
// (its value ID) as a decimal number truncated toward zero, which must lie
// in 32 bits; real; date (CStringUtils::parseDateTime). A value that does
// not convert, a field of any other type and an unknown field are dropped,
// the rest still read.
//
// Every folder from the asset's own up to the top of its store applies,
// and a higher folder's value replaces a lower one's. The values of all
// the files are handed to the information in one read, the highest
// folder's first: an information keeps the first value set into a field
// (the cataloger tag answers canSetFieldValue 0 once it holds one), so
// file by file in walk order the lowest folder would win. The files are
// outside bytes: one that does not parse contributes nothing and
// the walk goes on; nothing of the prefiller reports an error but the
// refusal to read a prefill file as an asset (module error 8).
//
// The second component of the XmlMetaBridge module. The reading of one
// file is the module's units' (XmlPrefillFile.h), so that the fuzz target
// reaches it; the registration, the interfaces and the walk are the
// module's.

#ifndef XML_META_BRIDGE_PREFILLER_H
#define XML_META_BRIDGE_PREFILLER_H

#include "CMetadataBridgeFrame.h"
#include "COrvanObjectFactory.h"

// {A5FAA5BC-B669-4790-90D6-37741066732E}
inline constexpr _GUID CLSID_XmlMetaBridgePrefiller = {
    0xA5FAA5BC, 0xB669, 0x4790, {0x90, 0xD6, 0x37, 0x74, 0x10, 0x66, 0x73, 0x2E}};

class CXmlMetaBridgePrefiller : public CMetadataBridgeFrame {
  ORVAN_DECLARE_CREATABLE(CXmlMetaBridgePrefiller)

 public:
  static constexpr const _GUID& guid = CLSID_XmlMetaBridgePrefiller;

  // UI name string 103.
  CXmlMetaBridgePrefiller();

  // IPlugInModule. Keeps nothing: 0.
  tResultCode initialize(IUnknown* host, IOptions* options) override;

  using CMetadataBridgeFrame::readAssetInformation;
  using CMetadataBridgeFrame::writeAssetInformation;

  // IAssetMetadata. The read applies the prefill files above a file asset
  // (any other asset: nothing) and answers 0 whatever they hold; the
  // catalog and record are not used. The write answers 0x80000001.
  tResultCode readAssetInformation(IAssetAccess* asset, void* reference, unsigned length, int recordID,
                                   IAssetInformation* info) override;
  tResultCode writeAssetInformation(void* reference, unsigned length, int recordID, IAssetInformation* info,
                                    IAssetAccess* asset) override;

  // IExternalMetadata: prefill files are never made; 0x80000001.
  tResultCode getExternalMetadata(IAssetAccess* asset, int create, IAssetAccess** sideCar) override;

  // A prefill file: the asset's name is exactly g_szPrefillFileName
  // (XmlPrefillFile.h), whatever its content.
  int isMetadataAsset(IAssetAccess* asset) override;
};

#endif  // XML_META_BRIDGE_PREFILLER_H
