// A property set read from its stream (StructPropertyStorage.h). The whole
// stream is held in memory (property sets are a few kilobytes) and every
// record is read from it through one bounded reader, so an offset or count
// from the stream can neither reach outside it nor size an allocation it
// cannot hold.

#include "StructPropertyStorage.h"

#include <cstring>
#include <new>
#include <utility>

#include "CByteReader.h"
#include "EnumStatPropStg.h"
#include "ModuleIdentity.h"
#include "PropVariant.h"
#include "PropertySets.h"
#include "SSTFormat.h"
#include "ValueHelpers.h"
#include "uerErrors.h"

namespace {

constexpr u32 kOutOfMemory = 1000;
constexpr u64 kHeaderSize = 28;
constexpr u64 kSectionEntrySize = 20;
constexpr u64 kTableEntrySize = 8;
constexpr u32 kDictionaryId = 0;
constexpr u32 kCodePageId = 1;

bool isDocumentSummary(const _GUID& fmtid) {
  return IsEqualGUID(fmtid, SST_FMTID_DocSummaryInformation) || IsEqualGUID(fmtid, SST_FMTID_UserDefinedProperties);
}

}  // namespace

// The length test comes first and keeps memcmp inside the array, because nameLength is at most
// kNameSize.
bool CStructProperty::nameEquals(const char* bytes, u32 length) const {
  return length == nameLength && std::memcmp(name, bytes, length) == 0;
}

ORVAN_BEGIN_INTERFACE_MAP(CStructPropertyStorage, COrvanTarget)
ORVAN_INTERFACE_PART(CStructPropertyStorage, IID_IStructPropertyStorage, IStructPropertyStorage)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CStructPropertyStorage, IStructPropertyStorage)

CStructPropertyStorage::CStructPropertyStorage() { increaseModuleUsage(__FILE__, __LINE__); }

CStructPropertyStorage::~CStructPropertyStorage() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CStructPropertyStorage::open(IDataStream* stream, const _GUID& fmtid, IStructPropertyStorage** set) {
  *set = nullptr;
  CStructPropertyStorage* const object = new (std::nothrow) CStructPropertyStorage();
  if (!object) return uerNoError(kOutOfMemory), kcomFailure;
  // The bytes must be in memory before the section is looked up in them. On failure the new
  // object's reference is given up and `set` stays null.
  if (!object->readStream(stream) || !object->getPropertyStorageInfo(fmtid)) {
    object->ExternalRelease();
    return kcomFailure;
  }
  *set = &object->m_xIStructPropertyStorage;
  return kcomSuccess;
}

int CStructPropertyStorage::readStream(IDataStream* stream) {
  if (stream->getSize(&m_size) != kcomSuccess || stream->setPos(0) != kcomSuccess) return 0;
  // An empty stream passes here without a buffer; getPropertyStorageInfo then fails for want of
  // bytes.
  if (m_size == 0) return 1;
  m_bytes.reset(new (std::nothrow) u8[size_t(m_size)]);
  if (!m_bytes) return uerNoError(kOutOfMemory), 0;
  return stream->read(m_bytes.get(), m_size) == kcomSuccess;
}

// Finds the section that carries `fmtid` and notes where its property table starts; the rows are
// left to load. The first section entry sits at 28 (FMTID 28 to 43, offset 44 to 47) and the
// second follows at 48, so reading on reaches it without a seek.
int CStructPropertyStorage::getPropertyStorageInfo(const _GUID& fmtid) {
  CByteReader reader(m_bytes.get(), m_size);
  reader.skip(4);  // byte order and version
  m_osKind = reader.readLE32() & 0xFFFF0000u;
  reader.seek(kHeaderSize);
  _GUID found{};
  sstReadGUID(reader, &found);
  u32 offset = reader.readLE32();
  if (!IsEqualGUID(found, fmtid)) {
    if (!isDocumentSummary(fmtid)) return 0;
    sstReadGUID(reader, &found);
    offset = reader.readLE32();
    if (!IsEqualGUID(found, fmtid)) return 0;
  }
  // A section at 48 has its size at 48, its property count at 52 and its table at 56, the value
  // kept in m_tablePosition.
  reader.seek(offset);
  reader.skip(4);  // the section's size
  m_count = reader.readLE32();
  // One check stands for all the reads above; the two positions are stored only after it passes.
  if (reader.failed()) return 0;
  m_sectionOffset = offset;
  m_tablePosition = reader.offset();
  static_assert(kSectionEntrySize == 20);
  return 1;
}

// ---- Loading

int CStructPropertyStorage::load() {
  if (m_loaded) return 1;
  // The order matters: the code page and the dictionary are looked up through findById, which
  // needs the rows from loadTable. On failure the rows are dropped, so that a later call starts
  // afresh.
  m_loaded = loadTable() && loadCodePage() && loadDictionary();
  if (!m_loaded) m_properties.reset();
  return m_loaded;
}

int CStructPropertyStorage::loadTable() {
  CByteReader table(m_bytes.get(), m_size);
  table.seek(m_tablePosition);
  // Dividing the bytes left avoids an overflow in count times 8 and bounds the allocation below:
  // 40 bytes left allow 5 rows, and a count of 6 is refused.
  if (table.failed() || m_count > table.left() / kTableEntrySize) return 0;
  m_properties.reset(new (std::nothrow) CStructProperty[m_count]);
  if (!m_properties) return uerNoError(kOutOfMemory), 0;
  for (u32 i = 0; i < m_count; ++i) {
    CStructProperty& row = m_properties[i];
    row.propid = table.readLE32();
    // Table offsets count from the section; the 64-bit sum turns them into stream positions
    // without wrapping, such as 48 + 24 = 72.
    row.offset = m_sectionOffset + table.readLE32();
    CByteReader value(m_bytes.get(), m_size);
    value.seek(row.offset);
    row.type = value.readLE32();
    if (value.failed()) return 0;
  }
  return table.ok();
}

int CStructPropertyStorage::loadCodePage() {
  const CStructProperty* const row = findById(kCodePageId);
  // The code page is required: a set without property 1 does not load at all.
  if (!row) return 0;
  CByteReader value(m_bytes.get(), m_size);
  // Steps over the 32-bit type field to the data: a row at 72 has its code page at 76.
  value.seek(row->offset + 4);
  m_codePage = value.readLE16();
  return value.ok();
}

int CStructPropertyStorage::loadDictionary() {
  const CStructProperty* const dictionary = findById(kDictionaryId);
  if (!dictionary) return 1;
  CByteReader reader(m_bytes.get(), m_size);
  reader.seek(dictionary->offset);
  const u32 count = reader.readLE32();
  // A count larger than the stream can back ends in a read that fails, and the set is refused.
  for (u32 i = 0; i < count && reader.ok(); ++i) {
    const u32 id = reader.readLE32();
    const u32 length = reader.readLE32();
    if (length > CStructProperty::kNameSize) return 0;
    const u8* const bytes = reader.readBytes(length);
    CStructProperty* const row = findById(id);
    // A dictionary entry for an id that is not in the table makes the whole load fail.
    if (!bytes || !row) return 0;
    // Clears what an earlier dictionary entry for the same id may have left, so that a shorter
    // name has no old tail.
    std::memset(row->name, 0, sizeof row->name);
    std::memcpy(row->name, bytes, length);
    // Bounded by `length` because a 256-byte name leaves no room for a terminator. Five bytes
    // holding four letters and a zero give 4.
    row->nameLength = u32(strnlen(row->name, length));
  }
  return reader.ok();
}

// The first of several rows with the same id wins. The pointer leads into m_properties and is good
// only as long as that array.
CStructProperty* CStructPropertyStorage::findById(u32 id) const {
  for (u32 i = 0; i < m_count; ++i) {
    if (m_properties[i].propid == id) return &m_properties[i];
  }
  return nullptr;
}

const CStructProperty* CStructPropertyStorage::find(const CPropSpec& which) const {
  if (which.kind == CPropSpec::kById) return findById(which.propid);
  if (which.kind != CPropSpec::kByName) return nullptr;
  const std::string name = which.name.getUTF8String();
  for (u32 i = 0; i < m_count; ++i) {
    // The bytes must match exactly, letter case included.
    if (m_properties[i].nameEquals(name.data(), u32(name.size()))) return &m_properties[i];
  }
  return nullptr;
}

// ---- Reading

tResultCode CStructPropertyStorage::readMultiple(u32 count, const CPropSpec* specs, CPropVariant* values) {
  if (!load()) return kcomFailure;
  for (u32 i = 0; i < count; ++i) {
    const CStructProperty* const row = find(specs[i]);
    // A property the set does not hold leaves its value untouched and the result a success, so
    // callers must prepare the values beforehand.
    if (!row) continue;
    if (row->propid == kCodePageId) {
      values[i].setCodePage(m_codePage);
      continue;
    }
    CByteReader reader(m_bytes.get(), m_size);
    // Placed at the type field, unlike the + 4 in loadCodePage, since the value is decoded from
    // its type onward. If one value fails, those before it stay set.
    reader.seek(row->offset);
    if (!values[i].setPropVariant(reader)) return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CStructPropertyStorage::enumerate(IEnumStatPropStg** enumerator) {
  *enumerator = nullptr;
  if (!load()) return kcomFailure;
  // The dictionary, the code page and the ids with the top bit set (kept
  // by the format for itself) are not properties of the document.
  const auto listed = [](const CStructProperty& row) { return int32(row.propid) > 1; };
  u32 count = 0;
  // The same test sizes the array and fills it, so `next` ends at `count`. Of the ids 0, 1, 2 and
  // 0x80000000 only 2 is listed: the last is negative as an int32.
  for (u32 i = 0; i < m_count; ++i) count += listed(m_properties[i]);
  std::unique_ptr<CStructProperty[]> rows(new (std::nothrow) CStructProperty[count]);
  if (!rows) return uerNoError(kOutOfMemory), kcomFailure;
  for (u32 i = 0, next = 0; i < m_count; ++i) {
    if (listed(m_properties[i])) rows[next++] = m_properties[i];
  }
  // The enumerator is given copies of the rows, so it does not depend on m_properties.
  return CEnumStatPropStg::create(std::move(rows), count, m_codePage, enumerator);
}

// ---- IStructPropertyStorage

tResultCode CStructPropertyStorage::XIStructPropertyStorage::readMultiple(unsigned count, const CPropSpec* specs,
                                                                          CPropVariant* values) {
  ORVAN_METHOD_PROLOGUE(CStructPropertyStorage, IStructPropertyStorage);
  return pThis->readMultiple(count, specs, values);
}

tResultCode CStructPropertyStorage::XIStructPropertyStorage::writeMultiple(unsigned, const CPropSpec*,
                                                                           const CPropVariant*, unsigned) {
  return kcomNotImplemented;
}

tResultCode CStructPropertyStorage::XIStructPropertyStorage::deleteMultiple(unsigned, const CPropSpec*) {
  return kcomNotImplemented;
}

// Refused although it reads; names serve instead through by-name specs in readMultiple.
tResultCode CStructPropertyStorage::XIStructPropertyStorage::readPropertyNames(unsigned, const unsigned*, CXString*) {
  return kcomNotImplemented;
}

tResultCode CStructPropertyStorage::XIStructPropertyStorage::writePropertyNames(unsigned, const unsigned*,
                                                                                const CXString*) {
  return kcomNotImplemented;
}

tResultCode CStructPropertyStorage::XIStructPropertyStorage::deletePropertyNames(unsigned, const unsigned*) {
  return kcomNotImplemented;
}

tResultCode CStructPropertyStorage::XIStructPropertyStorage::commit(unsigned) { return kcomNotImplemented; }

tResultCode CStructPropertyStorage::XIStructPropertyStorage::revert() { return kcomNotImplemented; }

tResultCode CStructPropertyStorage::XIStructPropertyStorage::enumerate(IEnumStatPropStg** enumerator) {
  ORVAN_METHOD_PROLOGUE(CStructPropertyStorage, IStructPropertyStorage);
  return pThis->enumerate(enumerator);
}

tResultCode CStructPropertyStorage::XIStructPropertyStorage::setTimes(const tSST_Filetime*, const tSST_Filetime*,
                                                                      const tSST_Filetime*) {
  return kcomNotImplemented;
}

tResultCode CStructPropertyStorage::XIStructPropertyStorage::setClass(const _GUID&) { return kcomNotImplemented; }

tResultCode CStructPropertyStorage::XIStructPropertyStorage::stat(CStatStg*) { return kcomNotImplemented; }
