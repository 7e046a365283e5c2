// CStructPropertyStorage: one property set of a compound file, read from
// the bytes of its stream, and CStructProperty, one row of its property
// table. The set is read-only; every writing operation answers 0x80000001.
//
// Stream layout (little-endian): a 28-byte header (byte order, version,
// system identifier, class id, section count), a list of 20-byte section
// entries (FMTID and the section's offset), and at a section's offset its
// size, its property count and that many id/offset pairs, the offsets
// counted from the section. A value is a 32-bit type field and its data
// (PropVariant.h). Property 0 is the dictionary (a count, then id, byte
// length and name bytes in the set's code page, unpadded); property 1 the
// 16-bit code page.
//
// Opening finds the section; the table, the code page and the dictionary
// are loaded on the first read or enumeration. A set that fails to load
// answers 0x80000008 and is loaded again on the next call.

#ifndef STRUCT_PROPERTY_STORAGE_H
#define STRUCT_PROPERTY_STORAGE_H

#include <memory>

#include "COrvanTarget.h"
#include "IDataStream.h"
#include "IStructPropertyStorage.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class CStructProperty {
 public:
  static constexpr u32 kNameSize = 256;

  // Whether the name equals `bytes` (`length` of them, no terminator).
  bool nameEquals(const char* bytes, u32 length) const;

  u32 propid = 0;
  // From the start of the stream.
  u64 offset = 0;
  // The dictionary's bytes, which need not hold a terminator; nameLength
  // counts those before the first zero.
  char name[kNameSize] = {};
  u32 nameLength = 0;
  u32 type = 1;
};

class CStructPropertyStorage final : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // The set `fmtid` of the property-set stream `stream`, read whole. The
  // set is the stream's first section, or for the document-summary and
  // user-defined sets the first or second that carries the FMTID. Hands
  // the set out with one reference; 0 or 0x80000008.
  static tResultCode open(IDataStream* stream, const _GUID& fmtid, IStructPropertyStorage** set);

  ~CStructPropertyStorage() override;

  tResultCode readMultiple(u32 count, const CPropSpec* specs, CPropVariant* values);
  tResultCode enumerate(IEnumStatPropStg** enumerator);

  ORVAN_BEGIN_INTERFACE_PART(IStructPropertyStorage, IStructPropertyStorage)
  tResultCode readMultiple(unsigned count, const CPropSpec* specs, CPropVariant* values) override;
  tResultCode writeMultiple(unsigned, const CPropSpec*, const CPropVariant*, unsigned) override;
  tResultCode deleteMultiple(unsigned, const CPropSpec*) override;
  tResultCode readPropertyNames(unsigned, const unsigned*, CXString*) override;
  tResultCode writePropertyNames(unsigned, const unsigned*, const CXString*) override;
  tResultCode deletePropertyNames(unsigned, const unsigned*) override;
  tResultCode commit(unsigned) override;
  tResultCode revert() override;
  tResultCode enumerate(IEnumStatPropStg** enumerator) override;
  tResultCode setTimes(const tSST_Filetime*, const tSST_Filetime*, const tSST_Filetime*) override;
  tResultCode setClass(const _GUID&) override;
  tResultCode stat(CStatStg*) override;
  ORVAN_END_INTERFACE_PART(IStructPropertyStorage)

 private:
  CStructPropertyStorage();
  int readStream(IDataStream* stream);
  int getPropertyStorageInfo(const _GUID& fmtid);
  int load();
  int loadTable();
  int loadCodePage();
  int loadDictionary();
  CStructProperty* findById(u32 id) const;
  const CStructProperty* find(const CPropSpec& which) const;

  std::unique_ptr<u8[]> m_bytes;
  u64 m_size = 0;
  u64 m_tablePosition = 0;
  u32 m_count = 0;
  // The high half of the header's system identifier.
  u32 m_osKind = 0;
  u64 m_sectionOffset = 0;
  std::unique_ptr<CStructProperty[]> m_properties;
  u16 m_codePage = 0;
  bool m_loaded = false;
};

#endif  // STRUCT_PROPERTY_STORAGE_H
