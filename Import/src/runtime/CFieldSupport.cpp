// The field descriptions over a static table (CFieldSupport.h).

#include "CFieldSupport.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include "CXString.h"
#include "ModuleIdentity.h"

namespace {

// Hands out a name loaded from the resources: an empty text means that
// there is none, which is not an error.
tResultCode handOutName(const CXString& text, int* found, unsigned short** name) {
  *found = 0;
  // *name is not written in this case, so a caller has to look at *found before using it.
  if (text.isEmpty()) return kcomSuccess;
  if (!text.getNewUString(name)) return kcomFailure;
  *found = 1;
  return kcomSuccess;
}

}  // namespace

// Ties each interface ID to a nested part, whose methods at the end forward to this class. A
// further interface needs an entry here, its IUnknown implementation and its forwarding methods.
ORVAN_BEGIN_INTERFACE_MAP(CFieldSupport, COrvanTarget)
ORVAN_INTERFACE_PART(CFieldSupport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CFieldSupport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CFieldSupport, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CFieldSupport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CFieldSupport, IID_IFieldSupport5, IFieldSupport5)
ORVAN_END_INTERFACE_MAP()

CFieldSupport::CFieldSupport() : CFieldSupport(0, nullptr) {}

// Only the pointer to the table is kept, so the table must outlive the object. A null table is
// allowed with a count of 0.
CFieldSupport::CFieldSupport(unsigned long count, const tFieldEntry3* table) : m_count(count), m_table(table) {
  assert(table || count == 0);
  increaseModuleUsage(__FILE__, __LINE__);
}

// Balances the increase in the constructor, to which the default constructor also delegates.
CFieldSupport::~CFieldSupport() { decreaseModuleUsage(__FILE__, __LINE__); }

// Searches from the front, so the first of several entries with the same ID wins. Null stands for
// a missing table as well as an unknown field, and the methods that describe a single entry turn
// it into their failure result.
const tFieldEntry3* CFieldSupport::findField(const _GUID& field) const {
  if (!m_table) return nullptr;
  const tFieldEntry3* const end = m_table + m_count;
  const tFieldEntry3* const entry = std::find_if(m_table, end, [&](const tFieldEntry3& e) { return e.field == field; });
  return entry == end ? nullptr : entry;
}

// Without a table this succeeds with 0, whereas getIndFieldID then answers kcomNotImplemented.
tResultCode CFieldSupport::countFields(unsigned* count) {
  *count = unsigned(m_count);
  return kcomSuccess;
}

tResultCode CFieldSupport::getIndFieldID(unsigned index, _GUID* field) {
  if (!m_table) return kcomNotImplemented;
  // Valid indexes run from 0 to m_count - 1: with three entries, index 3 is refused and *field
  // stays as it was.
  if (index >= m_count) return kcomIndexOutOfRange;
  *field = m_table[index].field;
  return kcomSuccess;
}

// The name comes from the resources without a look at the table. A field that has no text there
// gives success with *found at 0, not an index error.
tResultCode CFieldSupport::getFieldName(_GUID field, unsigned language, int* found, unsigned short** name) {
  CXString text;
  text.loadFieldNameRsrc(field, language);
  return handOutName(text, found, name);
}

// For a field that the table does not hold, the result is kcomIndexOutOfRange and *type is not
// written.
tResultCode CFieldSupport::getFieldType(_GUID field, unsigned* type) {
  const tFieldEntry3* const entry = findField(field);
  if (!entry) return kcomIndexOutOfRange;
  *type = entry->type;
  return kcomSuccess;
}

// The count is the exclusive upper limit for the index that getIndStringEnumValue accepts.
tResultCode CFieldSupport::countStringEnumValues(_GUID field, unsigned* count) {
  const tFieldEntry3* const entry = findField(field);
  if (!entry) return kcomIndexOutOfRange;
  *count = entry->stringEnumCount;
  return kcomSuccess;
}

tResultCode CFieldSupport::getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                                 unsigned short** name, int* found) {
  const tFieldEntry3* const entry = findField(field);
  // A field without enumeration values has a count of 0, so every index is refused here before the
  // value array is touched.
  if (!entry || index >= entry->stringEnumCount) return kcomIndexOutOfRange;
  assert(entry->stringEnumValues);
  *valueID = entry->stringEnumValues[index];
  CXString text;
  // The text is looked up by field and value ID, not by index, so the order of the values in the
  // table does not affect their names. *valueID is already set, so a value without a text still
  // delivers its ID, with *found at 0.
  text.loadStringEnumRsrc(field, *valueID, language);
  return handOutName(text, found, name);
}

tResultCode CFieldSupport::getFieldFlags(_GUID field, unsigned* flags) {
  const tFieldEntry3* const entry = findField(field);
  if (!entry) return kcomIndexOutOfRange;
  *flags = entry->flags;
  return kcomSuccess;
}

// The output is left untouched, so callers must go by the result code.
tResultCode CFieldSupport::getDefaultMasterCategoryName(unsigned short**) { return kcomNotImplemented; }

tResultCode CFieldSupport::getValueInterpretation(_GUID field, unsigned* interpretation) {
  const tFieldEntry3* const entry = findField(field);
  if (!entry) return kcomIndexOutOfRange;
  *interpretation = entry->valueInterpretation;
  return kcomSuccess;
}

// Meant for two calls: with null subFields it reports the number of sub-fields in *count, and with
// an array it reads *count as the room available. For 5 sub-fields and room for 3, the first 3 are
// copied; *count is not changed by the copy.
int CFieldSupport::getTableFieldUIDs(const _GUID& field, _GUID* subFields, unsigned* count) {
  const tFieldEntry3* const entry = findField(field);
  if (!entry) return 0;
  if (!subFields) {
    *count = unsigned(std::min<u64>(entry->subFieldCount, UINT_MAX));
    return 1;
  }
  assert(entry->subFields || entry->subFieldCount == 0);
  std::copy_n(entry->subFields, std::min<u64>(*count, entry->subFieldCount), subFields);
  return 1;
}

// Returns 0 for every field and leaves the outputs unwritten; the part below converts this into a
// result code.
int CFieldSupport::getMultipleLanguagesInformation(const _GUID&, kMultipleLanguagesFieldType*, unsigned*, _GUID*) {
  return 0;
}

// ---- The parts

ORVAN_IMPLEMENT_IUNKNOWN(CFieldSupport, IFieldSupport)
ORVAN_IMPLEMENT_IUNKNOWN(CFieldSupport, IFieldSupport2)
ORVAN_IMPLEMENT_IUNKNOWN(CFieldSupport, IFieldSupport3)
ORVAN_IMPLEMENT_IUNKNOWN(CFieldSupport, IFieldSupport4)
ORVAN_IMPLEMENT_IUNKNOWN(CFieldSupport, IFieldSupport5)

tResultCode CFieldSupport::XIFieldSupport::countFields(unsigned* count) {
  // The prologue provides pThis, the enclosing CFieldSupport object, so the parts keep no state
  // and the logic stays in one place. Its second argument has to name the interface of the part
  // that the method belongs to.
  ORVAN_METHOD_PROLOGUE(CFieldSupport, IFieldSupport);
  return pThis->countFields(count);
}

tResultCode CFieldSupport::XIFieldSupport::getIndFieldID(unsigned index, _GUID* field) {
  ORVAN_METHOD_PROLOGUE(CFieldSupport, IFieldSupport);
  return pThis->getIndFieldID(index, field);
}

tResultCode CFieldSupport::XIFieldSupport::getFieldName(_GUID field, unsigned language, int* found,
                                                        unsigned short** name) {
  ORVAN_METHOD_PROLOGUE(CFieldSupport, IFieldSupport);
  return pThis->getFieldName(field, language, found, name);
}

tResultCode CFieldSupport::XIFieldSupport::getFieldType(_GUID field, unsigned* type) {
  ORVAN_METHOD_PROLOGUE(CFieldSupport, IFieldSupport);
  return pThis->getFieldType(field, type);
}

tResultCode CFieldSupport::XIFieldSupport::countStringEnumValues(_GUID field, unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CFieldSupport, IFieldSupport);
  return pThis->countStringEnumValues(field, count);
}

tResultCode CFieldSupport::XIFieldSupport::getIndStringEnumValue(_GUID field, unsigned language, unsigned index,
                                                                 unsigned* valueID, unsigned short** name, int* found) {
  ORVAN_METHOD_PROLOGUE(CFieldSupport, IFieldSupport);
  return pThis->getIndStringEnumValue(field, language, index, valueID, name, found);
}

tResultCode CFieldSupport::XIFieldSupport2::getFieldFlags(_GUID field, unsigned* flags) {
  ORVAN_METHOD_PROLOGUE(CFieldSupport, IFieldSupport2);
  return pThis->getFieldFlags(field, flags);
}

tResultCode CFieldSupport::XIFieldSupport3::getDefaultMasterCategoryName(unsigned short** name) {
  ORVAN_METHOD_PROLOGUE(CFieldSupport, IFieldSupport3);
  return pThis->getDefaultMasterCategoryName(name);
}

tResultCode CFieldSupport::XIFieldSupport4::getValueInterpretation(_GUID field, unsigned* interpretation) {
  ORVAN_METHOD_PROLOGUE(CFieldSupport, IFieldSupport4);
  return pThis->getValueInterpretation(field, interpretation);
}

tResultCode CFieldSupport::XIFieldSupport5::getTableFieldUIDs(const _GUID& field, _GUID* subFields, unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CFieldSupport, IFieldSupport5);
  // The inner method answers 1 or 0 and not a tResultCode, so its answer must be converted before
  // it leaves through the interface.
  return comResultOf(pThis->getTableFieldUIDs(field, subFields, count));
}

tResultCode CFieldSupport::XIFieldSupport5::getMultipleLanguagesInformation(const _GUID& field,
                                                                            kMultipleLanguagesFieldType* kind,
                                                                            unsigned* count, _GUID* fields) {
  ORVAN_METHOD_PROLOGUE(CFieldSupport, IFieldSupport5);
  return comResultOf(pThis->getMultipleLanguagesInformation(field, kind, count, fields));
}
