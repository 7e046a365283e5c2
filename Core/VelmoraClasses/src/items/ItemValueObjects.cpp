// The item's value objects (CItem.h): each getter reads the field's stored
// value under the item's lock and makes the object after releasing it, an
// empty object for a field without a value; each setter stores the
// object's value through the plain setters, or clears the field when the
// object is empty.

#include "CItem.h"

#include <utility>

#include "CAssetReference.h"
#include "CCthLockGuard.h"
#include "CDataSizeFieldValue.h"
#include "CDateOnlyFieldValue.h"
#include "CFieldDefinition.h"
#include "CItemCollection.h"
#include "CLabelFieldValue.h"
#include "CLengthInInchFieldValue.h"
#include "CPixmapFieldValue.h"
#include "CRatingFieldValue.h"
#include "CResolutionFieldValue.h"
#include "CStringEnumFieldValue.h"
#include "CTimeOnlyFieldValue.h"
#include "CUserUIDFieldValue.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "IRecord.h"
#include "items/ItemRecordAccess.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// Recursive, because setPixmapValue holds the lock while writeValue takes it again.
typedef CCthLockGuard<CCthRecursiveLock> Guard;

// The value object's core value stored with `set`, or the field cleared
// when the object has none.
template <class Value, class T, class Set>
int storeCoreValue(CItem* item, const _GUID& field, Value* value, Set set) {
  // T is named by each caller and has to be the type that the object's getCoreValue fills. If that
  // call fails, the field stays as it was.
  int has = 0;
  T core{};
  if (!value->getCoreValue(&has, &core)) return 0;
  return has ? set(core) : item->clearValue(field);
}

}  // namespace

// Fetches definition, presence and value under one hold of the lock, so that the three belong to
// the same state of the item. Without a value `read` is not called and `value` keeps what the
// caller put there, so callers have to test `has`. The definition is handed out for use after the
// lock is released.
template <class T>
int CItem::readPresentValue(const _GUID& field, int (CItem::*read)(const _GUID&, T*), CFieldDefinition** definition,
                            int* has, T* value) {
  Guard guard(m_lock);
  return guard.locked() && prepareFieldValue_locked(field) && getFieldDefinition_locked(field, definition) &&
         hasValue(field, has) && (!*has || (this->*read)(field, value));
}

// Does the steps of readPresentValue by hand, because the IDs are read from the record by short ID
// and not through a plain getter.
int CItem::getStringEnumValue(const _GUID& field, CStringEnumFieldValue** value) {
  CInterfacePtr<CFieldDefinition> definition;
  CStdArray<int> ids;
  {
    Guard guard(m_lock);
    int has = 0;
    u32 id = 0;
    CInterfacePtr<IRecord> record;
    if (!guard.locked() || !prepareFieldValue_locked(field) || !getFieldDefinition_locked(field, &definition) ||
        !hasValue(field, &has) || !definition->getShortID(&id))
      return 0;
    // Without a value the array stays empty, and that is what makes the object below an empty one.
    if (has && (!recordHolding_locked(id, &record) || !readIntegerArray_locked(record, id, &ids))) return 0;
  }
  return CStringEnumFieldValue::newObject(definition, ids, value);
}

// Writes straight into the pending record. The lambda has to answer with a component result, since
// writeValue tests it with succeeded; a failure of the value object is therefore turned into
// kcomFailure.
int CItem::setStringEnumValue(const _GUID& field, CStringEnumFieldValue* value) {
  return writeValue(field, [&](IRecord* record, u32 id) {
    int has = 0;
    CStdArray<int> ids;
    if (!value->hasValue(&has)) return kcomFailure;
    // The entry is marked undefined and not left out: the merge after a save needs the mark to
    // remove the value from the loaded record.
    if (!has) return record->setEntryUndefined(id);
    return value->getCoreValue(&ids) ? record->putIntegerArray(id, ids.elements, ids.count) : kcomFailure;
  });
}

// `has` and not the number decides which object is made, so a stored label of 0 differs from a
// field without a label.
int CItem::getLabelValue(const _GUID& field, CLabelFieldValue** value) {
  CInterfacePtr<CFieldDefinition> definition;
  int has = 0;
  int label = 0;
  if (!readPresentValue(field, &CItem::getInt32Value, &definition, &has, &label)) return 0;
  return has ? CLabelFieldValue::newObject(definition, label, value) : CLabelFieldValue::newObject(definition, value);
}

int CItem::setLabelValue(const _GUID& field, CLabelFieldValue* value) {
  // The lambda runs only when the object has a value; otherwise storeCoreValue clears the field.
  return storeCoreValue<CLabelFieldValue, int>(this, field, value,
                                               [&](int label) { return setInt32Value(field, label); });
}

int CItem::getRatingValue(const _GUID& field, CRatingFieldValue** value) {
  CInterfacePtr<CFieldDefinition> definition;
  int has = 0;
  int rating = 0;
  // Rating fields share the plain integer storage of labels; only the object made from the number
  // differs.
  if (!readPresentValue(field, &CItem::getInt32Value, &definition, &has, &rating)) return 0;
  return has ? CRatingFieldValue::newObject(definition, rating, value)
             : CRatingFieldValue::newObject(definition, value);
}

int CItem::setRatingValue(const _GUID& field, CRatingFieldValue* value) {
  return storeCoreValue<CRatingFieldValue, int>(this, field, value,
                                                [&](int rating) { return setInt32Value(field, rating); });
}

// The value object counts unsigned while the field stores a signed integer. The casts here and in
// the setter undo each other, so 3000000000 is stored as -1294967296 and read back as 3000000000.
int CItem::getTimeOnlyValue(const _GUID& field, CTimeOnlyFieldValue** value) {
  CInterfacePtr<CFieldDefinition> definition;
  int has = 0;
  int time = 0;
  // The definition is not needed for the object, but fetching it makes the call fail for a field
  // whose definition cannot be found.
  if (!readPresentValue(field, &CItem::getInt32Value, &definition, &has, &time)) return 0;
  return has ? CTimeOnlyFieldValue::newObject(unsigned(time), value) : CTimeOnlyFieldValue::newObject(value);
}

int CItem::setTimeOnlyValue(const _GUID& field, CTimeOnlyFieldValue* value) {
  return storeCoreValue<CTimeOnlyFieldValue, unsigned>(this, field, value,
                                                       [&](unsigned time) { return setInt32Value(field, int(time)); });
}

// Uses the same pair of casts between unsigned and signed as the time values, so both directions
// have to be changed together.
int CItem::getDateOnlyValue(const _GUID& field, CDateOnlyFieldValue** value) {
  CInterfacePtr<CFieldDefinition> definition;
  int has = 0;
  int date = 0;
  if (!readPresentValue(field, &CItem::getInt32Value, &definition, &has, &date)) return 0;
  return has ? CDateOnlyFieldValue::newObject(unsigned(date), value) : CDateOnlyFieldValue::newObject(value);
}

int CItem::setDateOnlyValue(const _GUID& field, CDateOnlyFieldValue* value) {
  return storeCoreValue<CDateOnlyFieldValue, unsigned>(this, field, value,
                                                       [&](unsigned date) { return setInt32Value(field, int(date)); });
}

// Stored as a real number. A resolution of 0 is a value like others, since emptiness is told by
// `has` alone.
int CItem::getResolutionValue(const _GUID& field, CResolutionFieldValue** value) {
  CInterfacePtr<CFieldDefinition> definition;
  int has = 0;
  double resolution = 0;
  if (!readPresentValue(field, &CItem::getRealValue, &definition, &has, &resolution)) return 0;
  return has ? CResolutionFieldValue::newObject(resolution, value) : CResolutionFieldValue::newObject(value);
}

int CItem::setResolutionValue(const _GUID& field, CResolutionFieldValue* value) {
  return storeCoreValue<CResolutionFieldValue, double>(
      this, field, value, [&](double resolution) { return setRealValue(field, resolution); });
}

// A length object reads its value and unit through the item itself.
int CItem::getLengthInInchValue(const _GUID& field, CLengthInInchFieldValue** value) {
  CInterfacePtr<CVelmoraSession> session;
  int has = 0;
  // The session is needed for the empty object, which has no item to refer to. This function takes
  // no lock of its own across the presence test and the making of the object.
  if (!checkConsistency(&session, nullptr) || !hasValue(field, &has)) return 0;
  return has ? CLengthInInchFieldValue::newObject(this, field, value)
             : CLengthInInchFieldValue::newObject(session, value);
}

// Stores only the number, as a real; a unit held by the object is not written here.
int CItem::setLengthInInchValue(const _GUID& field, CLengthInInchFieldValue* value) {
  return storeCoreValue<CLengthInInchFieldValue, double>(this, field, value,
                                                         [&](double inches) { return setRealValue(field, inches); });
}

// A size may sit in a 32-bit or a 64-bit field, so the type in the field's definition picks the
// getter. That is why readPresentValue, which is given one fixed getter, is not used.
int CItem::getDataSizeValue(const _GUID& field, CDataSizeFieldValue** value) {
  CInterfacePtr<CFieldDefinition> definition;
  int has = 0;
  u32 type = 0;
  long long bytes = 0;
  {
    Guard guard(m_lock);
    int narrow = 0;
    if (!guard.locked() || !prepareFieldValue_locked(field) || !getFieldDefinition_locked(field, &definition) ||
        !definition->getFieldType(&type))
      return 0;
    // Checked before the presence of a value, so a field of another type is refused even when it
    // is empty.
    if (type != kFieldTypeInt32 && type != kFieldTypeInt64) return uerNoError(kMissingMember);
    if (!hasValue(field, &has)) return 0;
    if (has && type == kFieldTypeInt32 && !getInt32Value(field, &narrow)) return 0;
    if (has && type == kFieldTypeInt64 && !getInt64Value(field, &bytes)) return 0;
    if (type == kFieldTypeInt32) bytes = narrow;
  }
  return has ? CDataSizeFieldValue::newObject((unsigned long long)bytes, value) : CDataSizeFieldValue::newObject(value);
}

int CItem::setDataSizeValue(const _GUID& field, CDataSizeFieldValue* value) {
  CInterfacePtr<CFieldDefinition> definition;
  u32 type = 0;
  {
    Guard guard(m_lock);
    // Held only for the lookup of the type; the store below goes through the plain setters after
    // the lock is released. No value is read, so prepareFieldValue_locked is not called.
    if (!guard.locked() || !getFieldDefinition_locked(field, &definition) || !definition->getFieldType(&type)) return 0;
  }
  if (type != kFieldTypeInt32 && type != kFieldTypeInt64) return uerNoError(kMissingMember);
  // The lambda keeps the choice of setter until the object has shown that it has a value; an empty
  // object clears the field for both types.
  return storeCoreValue<CDataSizeFieldValue, unsigned long long>(this, field, value, [&](unsigned long long bytes) {
    return type == kFieldTypeInt32 ? setInt32Value(field, int(u32(bytes))) : setInt64Value(field, (long long)bytes);
  });
}

// Locks only for the definition; presence and text are read afterwards by separate calls.
int CItem::getUserUIDValue(const _GUID& field, CUserUIDFieldValue** value) {
  CInterfacePtr<CFieldDefinition> definition;
  CXString uid;
  int has = 0;
  {
    Guard guard(m_lock);
    if (!guard.locked() || !getFieldDefinition_locked(field, &definition)) return 0;
  }
  if (!hasValue(field, &has) || (has && !getStringValue(field, &uid))) return 0;
  // The text decides and not `has`, so a stored empty string gives the same empty object as a
  // field without a value.
  return uid.isEmpty() ? CUserUIDFieldValue::newObject(definition, value)
                       : CUserUIDFieldValue::newObject(definition, uid, value);
}

// The pixmap is stored as a pack in stream byte order.
int CItem::getPixmapValue(const _GUID& field, CPixmapFieldValue** value) {
  // Stays null for a field without a value, which selects the empty object at the end.
  CInterfacePtr<IPack> pack;
  {
    Guard guard(m_lock);
    int has = 0;
    unsigned size = 0;
    unsigned char* bytes = nullptr;
    if (!guard.locked() || !prepareFieldValue_locked(field) || !hasValue(field, &has)) return 0;
    if (has) {
      // The lock is held from asking the size to reading the bytes, so the buffer fits the value
      // that is read into it.
      if (!getBinaryValueSize(field, &size) || !succeeded(createPackInstance(&pack)) ||
          !succeeded(pack->allocPtr(size, &bytes)))
        return 0;
      // The outcome is kept and not returned at once, because the pointer from allocPtr has to be
      // released after a failed read too.
      const int read = getBinaryValue(field, bytes, size);
      // swap(0) turns the bytes from stream order into the order used in memory, and only after
      // the pointer is given back.
      if (!succeeded(pack->releasePtr()) || !read || !succeeded(pack->swap(0))) return 0;
    }
  }
  return pack ? CPixmapFieldValue::newObject(pack, value) : CPixmapFieldValue::newObject(value);
}

// Only the step that stores or clears the pixmap decides the result. For the thumbnail field the
// two dimension fields are then written as well.
int CItem::setPixmapValue(const _GUID& field, CPixmapFieldValue* value) {
  int has = 0;
  CStdArray<unsigned char> bytes;
  if (!value->getCoreValue(&has, &bytes)) return 0;
  if (!has) return clearValue(field);
  if (!setBinaryValue(field, bytes)) return 0;
  if (field != g_fidThumbnail) return 1;
  // The dimensions follow the thumbnail where the layout has them and the
  // pixmap gives them; the thumbnail stays set whatever happens to them.
  CuerSilentScope silent;
  // Taken once around both dimensions, so that no other thread sees a new width with the old
  // height. A lock that fails skips the writes but not the success.
  Guard guard(m_lock);
  for (const auto& [dimension, read] : {std::pair{&g_fidThumbnailWidth, &CPixmapFieldValue::getWidth},
                                        std::pair{&g_fidThumbnailHeight, &CPixmapFieldValue::getHeight}}) {
    unsigned size = 0;
    // A thumbnail of 160 by 120 puts 160 into the width field and 120 into the height field; a
    // dimension that the pixmap cannot give leaves its field as it is. The result of writeValue is
    // ignored on purpose of the rule above.
    if (guard.locked() && (value->*read)(&size))
      writeValue(*dimension, [&](IRecord* record, u32 id) { return record->putInteger(id, int(size)); });
  }
  return 1;
}

int CItem::getAssetReferenceValue(const _GUID& field, CAssetReference** reference) {
  return getAssetReferenceValue(field, CXString(), reference);
}

// Makes the reference from the item, field and set name without testing for a value first, unlike
// the getters above.
int CItem::getAssetReferenceValue(const _GUID& field, const CXString& setName, CAssetReference** reference) {
  CInterfacePtr<CVelmoraSession> session;
  return checkConsistency(&session, nullptr) && CAssetReference::newObject(session, this, field, setName, reference);
}

// Written out and not done through storeCoreValue, because a reference tells its presence and its
// bytes in two separate calls. If the bytes cannot be had, the field keeps its old value.
int CItem::setAssetReferenceValue(const _GUID& field, CAssetReference* reference) {
  int has = 0;
  CStdArray<unsigned char> bytes;
  if (!reference->hasValue(&has)) return 0;
  if (!has) return clearValue(field);
  return reference->getCoreValue(&bytes) && setBinaryValue(field, bytes);
}
