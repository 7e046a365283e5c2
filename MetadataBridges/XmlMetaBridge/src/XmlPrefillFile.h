// CXmlPrefillFile: the values of the prefill files of the XML prefiller
// (XmlMetaBridgePrefiller.h), each parsed into a record entry of the
// metadata pack (CMetadataPackUtils.h) whose field entries name the fields
// of an asset information by GUID and hold their converted values, and
// the entries of several files handed to the information in one read.
// Stateless; every operation returns 1 on success.

#ifndef XML_PREFILL_FILE_H
#define XML_PREFILL_FILE_H

#include <vector>

#include "CInterfacePtr.h"

class CXString;
class IAssetAccess;
class IAssetInformation;
class IDataStream;
class IDOMElement;
class IPack;

// The name of a folder's prefill file, compared exactly.
inline constexpr char g_szPrefillFileName[] = ".VelmoraPrefill.xml";

class CXmlPrefillFile {
 public:
  CXmlPrefillFile() = delete;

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

#endif  // XML_PREFILL_FILE_H
