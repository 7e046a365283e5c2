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
// The second component of the XmlMetaBridge module. The value reading is
// compiled into the module's units (XmlMetaBridgePrefillerFields.cpp), so
// that the fuzz target reaches it; the registration and the interfaces are
// the module's.

#ifndef XML_META_BRIDGE_PREFILLER_H
#define XML_META_BRIDGE_PREFILLER_H

#include <vector>

#include "CInterfacePtr.h"
#include "CMetadataBridgeFrame.h"
#include "COrvanObjectFactory.h"

class CXString;
class IDataStream;
class IDOMElement;
class IPack;

// {A5FAA5BC-B669-4790-90D6-37741066732E}
inline constexpr _GUID CLSID_XmlMetaBridgePrefiller = {
    0xA5FAA5BC, 0xB669, 0x4790, {0x90, 0xD6, 0x37, 0x74, 0x10, 0x66, 0x73, 0x2E}};

// The name of a folder's prefill file, compared exactly.
inline constexpr char g_szPrefillFileName[] = ".VelmoraPrefill.xml";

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

  // A prefill file: the asset's name is exactly g_szPrefillFileName,
  // whatever its content.
  int isMetadataAsset(IAssetAccess* asset) override;

  // ---- The values of prefill files. Each returns 1 on success.

  // The record entry of the prefill file `prefill` (one reference for the
  // caller), as readMetadataStream reads it.
  static int readMetadata(IAssetAccess* prefill, IAssetInformation* info, IPack** entry);
  // The record entry of the prefill document in `stream` (from position
  // 0); fails when it does not parse, lacks "VelmoraMetadataRoot" or
  // "RecordFields", or gives no entry.
  static int readMetadataStream(IDataStream* stream, IAssetInformation* info, IPack** entry);
  // Sets the values of the record entries into the information, the
  // entries given from the one that wins to the one that yields: a field
  // takes its value from the first entry that names it.
  static int readFieldEntries(const std::vector<CInterfacePtr<IPack>>& entries, IAssetInformation* info);
  // A new record entry {'Flds': the field entries} (one reference for the
  // caller) of the "Field" children of `recordFields`; fails without an
  // element child or when a pack cannot be made.
  static int getFieldsPack(IDOMElement* recordFields, IAssetInformation* info, IPack** entry);
  // Appends the field entry of `field` to `list`; fails, appending
  // nothing, for a field that is dropped.
  static int addField(IDOMElement* field, IAssetInformation* info, IPack* list);
  // Puts `text` as a value of field type `type` under 'FVal' of `entry`;
  // fails for a text that does not convert and a type never filled.
  static int putFieldValue(const CXString& text, unsigned type, IPack* entry);
};

#endif  // XML_META_BRIDGE_PREFILLER_H
