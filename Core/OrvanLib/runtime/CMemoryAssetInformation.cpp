// The in-memory receiver of field values (CMemoryAssetInformation.h).

#include "CMemoryAssetInformation.h"

#include <new>

#include "CCthLockGuard.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

// Holds field values in memory, keyed by GUID, for a fixed set of allowed fields. The setters
// funnel into setValue and the getters into getValue, over one map each for 32-bit integers, reals
// and texts, while m_setFields records which fields have a value. A field keeps its first value
// until clearField removes it. Map and set access runs through locked, and the interface parts at
// the end only forward to the members and turn their flags into result codes.
ORVAN_BEGIN_INTERFACE_MAP(CMemoryAssetInformation, COrvanTarget)
ORVAN_INTERFACE_PART(CMemoryAssetInformation, IID_IAssetInformation, IAssetInformation)
ORVAN_INTERFACE_PART(CMemoryAssetInformation, IID_IAssetInformationSrc2, IAssetInformationSrc2)
ORVAN_END_INTERFACE_MAP()

CMemoryAssetInformation::CMemoryAssetInformation() { increaseModuleUsage(__FILE__, __LINE__); }

// Balances the count taken in the constructor, so the module counts as in use for as long as an
// object lives.
CMemoryAssetInformation::~CMemoryAssetInformation() { decreaseModuleUsage(__FILE__, __LINE__); }

int CMemoryAssetInformation::newObject(const CStdSet<_GUID>& fields, IAssetInformation** out) {
  *out = nullptr;
  CMemoryAssetInformation* const object = new (std::nothrow) CMemoryAssetInformation;
  if (!object) return uerNoError(1000);
  // A failed initialize means the allowed fields are incomplete, so the object is given up through
  // its reference count and `out` stays null.
  if (!object->initialize(fields)) {
    object->ExternalRelease();
    return 0;
  }
  *out = &object->m_xIAssetInformation;
  return 1;
}

// Runs `body` with m_lock held and returns its result. A lock that cannot be taken gives 0, which
// a caller cannot tell from a failure of the body itself.
template <class Body>
int CMemoryAssetInformation::locked(Body body) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  return guard.locked() ? body() : 0;
}

int CMemoryAssetInformation::initialize(const CStdSet<_GUID>& fields) {
  return locked([&] { return m_allowedFields.addAll(fields); });
}

int CMemoryAssetInformation::canSetFieldValue(const _GUID& field, int* canSet) {
  return locked([&] {
    *canSet = m_allowedFields.contains(field) && !m_setFields.contains(field);
    return 1;
  });
}

int CMemoryAssetInformation::isFieldValueSet(const _GUID& field, int* isSet) {
  return locked([&] {
    *isSet = m_setFields.contains(field);
    return 1;
  });
}

// Nothing records which map holds the value, so all three are tried and their results ignored. The
// returned flag comes from m_setFields alone. Afterwards the field can be set again, with a value
// of another type if wanted.
int CMemoryAssetInformation::clearField(const _GUID& field) {
  return locked([&] {
    m_realValues.remove(field, nullptr);
    m_longValues.remove(field, nullptr);
    m_textValues.remove(field, nullptr);
    return m_setFields.remove(field);
  });
}

template <class Value>
int CMemoryAssetInformation::setValue(CStdMap<_GUID, Value>& map, const _GUID& field, const Value& value) {
  return locked([&] {
    // A field that is not allowed, or already has a value, is skipped but still reported as
    // success. Setting 5 and then 7 returns 1 both times and leaves 5 stored; canSetFieldValue
    // tells beforehand whether a value would be taken.
    if (!m_allowedFields.contains(field) || m_setFields.contains(field)) return 1;
    if (!map.put(field, value)) return 0;
    if (m_setFields.add(field)) return 1;
    // Undoes the put when the field cannot be marked as set, so that the map never holds a value
    // that m_setFields does not know of.
    map.remove(field, nullptr);
    return 0;
  });
}

// Looks only in the map it is given, so a field set as a real is not found by the integer getter,
// even though isFieldValueSet reports it as set.
template <class Value>
int CMemoryAssetInformation::getValue(const CStdMap<_GUID, Value>& map, const _GUID& field, Value* value) {
  return locked([&] { return map.get(field, value); });
}

int CMemoryAssetInformation::setFieldBooleanValue(const _GUID& field, int value) {
  // Any non-zero value is stored as 1. Booleans, integers, enums and dates share m_longValues, so
  // an enum stored as 3 reads back as 3 through the integer getter and as 1 through the boolean
  // one.
  return setValue(m_longValues, field, int32(value != 0));
}

int CMemoryAssetInformation::setFieldIntegerValue(const _GUID& field, int value) {
  return setValue(m_longValues, field, int32(value));
}

int CMemoryAssetInformation::setFieldEnumValue(const _GUID& field, int value) {
  return setValue(m_longValues, field, int32(value));
}

int CMemoryAssetInformation::setFieldRealValue(const _GUID& field, double value) {
  return setValue(m_realValues, field, value);
}

int CMemoryAssetInformation::setFieldDateValue(const _GUID& field, unsigned value) {
  // The unsigned date is kept as a signed number with the same 32 bits: 3000000000 is stored as
  // -1294967296, and getFieldDateValue casts it back to 3000000000.
  return setValue(m_longValues, field, int32(value));
}

int CMemoryAssetInformation::setFieldStringValue(const _GUID& field, const unsigned short* text) {
  // Null or empty text returns success but leaves the field unset, so a later non-empty text can
  // still fill it.
  if (!text || !*text) return 1;
  return setValue(m_textValues, field, CXString(text));
}

// Binary data is accepted and dropped: the result is 1, but the field is not marked as set.
int CMemoryAssetInformation::setFieldBinaryValue(const _GUID&, void*, int) { return 1; }

// Unlike binary data, a pixmap is refused with 0.
int CMemoryAssetInformation::setFieldPixmapValue(const _GUID&, IPixmap*) { return 0; }

int CMemoryAssetInformation::getFieldBooleanValue(const _GUID& field, int* value) {
  // Read into a local first, so `value` is left untouched when the field has no entry.
  int32 stored = 0;
  if (!getValue(m_longValues, field, &stored)) return 0;
  *value = stored != 0;
  return 1;
}

int CMemoryAssetInformation::getFieldIntegerValue(const _GUID& field, int* value) {
  return getValue(m_longValues, field, value);
}

int CMemoryAssetInformation::getFieldEnumValue(const _GUID& field, int* value) {
  return getValue(m_longValues, field, value);
}

int CMemoryAssetInformation::getFieldRealValue(const _GUID& field, double* value) {
  return getValue(m_realValues, field, value);
}

int CMemoryAssetInformation::getFieldDateValue(const _GUID& field, unsigned* value) {
  int32 stored = 0;
  if (!getValue(m_longValues, field, &stored)) return 0;
  *value = u32(stored);
  return 1;
}

int CMemoryAssetInformation::getFieldStringValue(const _GUID& field, unsigned short** text) {
  CXString stored;
  // The stored text is fetched under the lock and converted after it is released. If the field has
  // no text, the conversion is skipped and `text` is not written.
  return getValue(m_textValues, field, &stored) && stored.getNewUString(text);
}

// No binary data or pixmap is ever kept, so this and the next two getters return 0 and leave their
// outputs unwritten.
int CMemoryAssetInformation::getFieldBinaryValueSize(const _GUID&, int*) { return 0; }

int CMemoryAssetInformation::getFieldBinaryValue(const _GUID&, void*, int, int*) { return 0; }

int CMemoryAssetInformation::getFieldPixmapValue(const _GUID&, IPixmap**) { return 0; }

int CMemoryAssetInformation::setInformationSource(const _GUID& source, IFieldSupport* support) {
  return locked([&] {
    m_source = source;
    m_support = support;
    return 1;
  });
}

int CMemoryAssetInformation::getInformationSource(_GUID* source, IFieldSupport** support) {
  return locked([&] {
    *source = m_source;
    *support = m_support;
    // The caller's reference is taken while the lock is held, so source and support come from the
    // same setInformationSource call. The support may be null.
    if (*support) (*support)->AddRef();
    return 1;
  });
}

// ---- The parts: each passes the member's flag on as a result code.

ORVAN_IMPLEMENT_IUNKNOWN(CMemoryAssetInformation, IAssetInformation)
ORVAN_IMPLEMENT_IUNKNOWN(CMemoryAssetInformation, IAssetInformationSrc2)

#define FORWARD(Part, name, parameters, arguments)                \
  tResultCode CMemoryAssetInformation::X##Part::name parameters { \
    ORVAN_METHOD_PROLOGUE(CMemoryAssetInformation, Part);         \
    return comResultOf(pThis->name arguments);                    \
  }

FORWARD(IAssetInformation, canSetFieldValue, (_GUID field, int* canSet), (field, canSet))
FORWARD(IAssetInformation, isFieldValueSet, (_GUID field, int* isSet), (field, isSet))
FORWARD(IAssetInformation, clearField, (_GUID field), (field))
FORWARD(IAssetInformation, setFieldBooleanValue, (_GUID field, int value), (field, value))
FORWARD(IAssetInformation, setFieldIntegerValue, (_GUID field, int value), (field, value))
FORWARD(IAssetInformation, setFieldEnumValue, (_GUID field, int value), (field, value))
FORWARD(IAssetInformation, setFieldRealValue, (_GUID field, double value), (field, value))
FORWARD(IAssetInformation, setFieldDateValue, (_GUID field, unsigned value), (field, value))
FORWARD(IAssetInformation, setFieldStringValue, (_GUID field, unsigned short* text), (field, text))
FORWARD(IAssetInformation, setFieldBinaryValue, (_GUID field, void* data, int size), (field, data, size))
FORWARD(IAssetInformation, setFieldPixmapValue, (_GUID field, IPixmap* pixmap), (field, pixmap))
FORWARD(IAssetInformation, getFieldBooleanValue, (_GUID field, int* value), (field, value))
FORWARD(IAssetInformation, getFieldIntegerValue, (_GUID field, int* value), (field, value))
FORWARD(IAssetInformation, getFieldEnumValue, (_GUID field, int* value), (field, value))
FORWARD(IAssetInformation, getFieldRealValue, (_GUID field, double* value), (field, value))
FORWARD(IAssetInformation, getFieldDateValue, (_GUID field, unsigned* value), (field, value))
FORWARD(IAssetInformation, getFieldStringValue, (_GUID field, unsigned short** text), (field, text))
FORWARD(IAssetInformation, getFieldBinaryValueSize, (_GUID field, int* size), (field, size))
FORWARD(IAssetInformation, getFieldBinaryValue, (_GUID field, void* data, int size, int* written),
        (field, data, size, written))
FORWARD(IAssetInformation, getFieldPixmapValue, (_GUID field, IPixmap** pixmap), (field, pixmap))
FORWARD(IAssetInformationSrc2, setInformationSource, (_GUID source, IFieldSupport* support), (source, support))
FORWARD(IAssetInformationSrc2, getInformationSource, (_GUID * source, IFieldSupport** support), (source, support))

#undef FORWARD
