// The record object (CRecordObj.h). Values live in the data pack, a pack
// object of this module (CPack.h), and are read and written with its
// operations; the record adds the undefined set and the pack form.

#include "CRecordObj.h"

#include <cstring>

#include "CPack.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr int kMalformed = 1003;
constexpr u32 kDataKey = "Data"_4cc;
constexpr u32 kUndefinedKey = "Undf"_4cc;
constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kBoolType = "Bool"_4cc;
constexpr u32 kRecordType = "reco"_4cc;

typedef CInterfacePtr<IPack> tPackRef;

// The 'Undf' list of `fields`, ascending, in *list (a new pack object, also
// on failure when one could be made).
int undefinedList(const CStdSet<unsigned int>& fields, IPack** list) {
  if (!CPack::newEmpty(list, kOutOfMemory) || comFailed((*list)->initList())) return 0;
  CStdSet<unsigned int>::CIterator it;
  fields.iterator(&it);
  for (unsigned int field = 0; it.next(&field);) {
    if (comFailed((*list)->appendPtr(kLongType, reinterpret_cast<const unsigned char*>(&field), sizeof field))) {
      return 0;
    }
  }
  return 1;
}

// Adds the 4-byte items of the 'Undf' list `list` to `fields`.
int addUndefinedFields(IPack* list, CStdSet<unsigned int>* fields) {
  unsigned count = 0;
  if (comFailed(list->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    u32 field = 0;
    unsigned type = 0, size = sizeof field;
    if (comFailed(list->getIndPtr(index, &type, reinterpret_cast<unsigned char*>(&field), &size)) ||
        !fields->add(field)) {
      return 0;
    }
  }
  return 1;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CRecordObj, COrvanTarget)
ORVAN_INTERFACE_PART(CRecordObj, IID_IRecord, IRecord)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CRecordObj, IRecord)
ORVAN_IMPLEMENT_CREATABLE(CRecordObj, CLSID_CRecordObj, "Orvan.coms.Record.1", "Orvan Database Record Utility")

#define CRECORD_FORWARD(name, parameters, arguments)  \
  tResultCode CRecordObj::XIRecord::name parameters { \
    ORVAN_METHOD_PROLOGUE(CRecordObj, IRecord);       \
    return comResultOf(pThis->name arguments);        \
  }
CRECORD_OPERATIONS(CRECORD_FORWARD)
#undef CRECORD_FORWARD

CRecordObj::CRecordObj() { increaseModuleUsage(__FILE__, __LINE__); }

CRecordObj::~CRecordObj() { decreaseModuleUsage(__FILE__, __LINE__); }

int CRecordObj::ensureDataPack() { return m_data || CPack::newEmpty(&m_data, kOutOfMemory); }

template <class Put>
int CRecordObj::store(unsigned field, Put put) {
  // Most records have no undefined fields: a record's making then asks the set nothing.
  return ensureDataPack() && !comFailed(put(m_data)) && (m_undefined.isEmpty() || m_undefined.remove(field));
}

template <class Get>
int CRecordObj::read(Get get) {
  if (!m_data) return uerNoError(kMalformed);
  return !comFailed(get(m_data));
}

int CRecordObj::removeValue(unsigned field) {
  int has = 0;
  return !m_data || (!comFailed(m_data->hasKey(field, &has)) && (!has || !comFailed(m_data->deleteItem(field))));
}

// ---- Storing

int CRecordObj::putBool(unsigned field, int value) {
  return store(field, [&](IPack* pack) { return pack->putBool(field, value); });
}

int CRecordObj::putInteger(unsigned field, int value) {
  return store(field, [&](IPack* pack) { return pack->putLong(field, value); });
}

int CRecordObj::putIntegerArray(unsigned field, int* values, unsigned count) {
  return store(field, [&](IPack* pack) { return pack->putLongArray(field, values, count); });
}

int CRecordObj::putLongInteger(unsigned field, unsigned long long value) {
  return store(field, [&](IPack* pack) { return pack->putUInt64(field, value); });
}

int CRecordObj::putReal(unsigned field, double value) {
  return store(field, [&](IPack* pack) { return pack->putDouble(field, value); });
}

int CRecordObj::putString(unsigned field, const CXString& value) {
  return store(field, [&](IPack* pack) { return pack->putString(field, value); });
}

int CRecordObj::putDate(unsigned field, unsigned value) { return putInteger(field, int(value)); }

int CRecordObj::putStringEnum(unsigned field, int index) { return putInteger(field, index); }

int CRecordObj::putBytes(unsigned field, unsigned char* data, int size) {
  // A negative size would read as gigabytes.
  if (size < 0) return uerNoError(kcomsErrInvalidArgument);
  return store(field, [&](IPack* pack) { return pack->putByteArray(field, data, unsigned(size)); });
}

int CRecordObj::putBinary(unsigned field, unsigned char* data, int size) { return putBytes(field, data, size); }

int CRecordObj::putPicture(unsigned field, unsigned char* data, int size) { return putBytes(field, data, size); }

int CRecordObj::putAudio(unsigned field, unsigned char* data, int size) { return putBytes(field, data, size); }

int CRecordObj::putUndefined(unsigned field) { return m_undefined.add(field); }

// ---- Reading

int CRecordObj::hasFieldEntry(unsigned field, int* has) {
  *has = 0;
  return !m_data || !comFailed(m_data->hasKey(field, has));
}

int CRecordObj::countEntries(int* count) {
  unsigned items = 0;
  if (m_data && comFailed(m_data->countItems(&items))) return 0;
  *count = int(items);
  return 1;
}

int CRecordObj::getIndEntry(int index, unsigned* field) {
  return read([&](IPack* pack) { return pack->getIndKey(unsigned(index), field); });
}

int CRecordObj::getBool(unsigned field, int* value) {
  return read([&](IPack* pack) { return pack->getBool(field, value); });
}

int CRecordObj::getInteger(unsigned field, int* value) {
  return read([&](IPack* pack) { return pack->getLong(field, value); });
}

int CRecordObj::getIntegerArray(unsigned field, int* values, unsigned* count) {
  return read([&](IPack* pack) { return pack->getLongArray(field, values, count); });
}

int CRecordObj::getLongInteger(unsigned field, unsigned long long* value) {
  return read([&](IPack* pack) { return pack->getUInt64(field, value); });
}

int CRecordObj::getReal(unsigned field, double* value) {
  return read([&](IPack* pack) { return pack->getDouble(field, value); });
}

int CRecordObj::getString(unsigned field, CXString* value) {
  return read([&](IPack* pack) { return pack->getString(field, value); });
}

int CRecordObj::getDate(unsigned field, unsigned* value) {
  int stored = 0;
  if (!getInteger(field, &stored)) return 0;
  *value = unsigned(stored);
  return 1;
}

int CRecordObj::getFirstElement(unsigned field, int* value) {
  int first = 0;
  unsigned count = 1;
  if (!read([&](IPack* pack) { return pack->getLongArray(field, &first, &count); })) return 0;
  // An empty item has no first element to report.
  if (count == 0) return uerNoError(kMalformed);
  *value = first;
  return 1;
}

int CRecordObj::getStringEnum(unsigned field, int* index) { return getFirstElement(field, index); }

int CRecordObj::getBytes(unsigned field, unsigned char* buffer, int* size) {
  // A negative capacity would read as gigabytes of room.
  if (buffer && *size < 0) return uerNoError(kcomsErrInvalidArgument);
  unsigned bytes = buffer ? unsigned(*size) : 0;
  if (!read([&](IPack* pack) { return pack->getByteArray(field, buffer, &bytes); })) return 0;
  *size = int(bytes);
  return 1;
}

int CRecordObj::getBinary(unsigned field, unsigned char* buffer, int* size) { return getBytes(field, buffer, size); }

int CRecordObj::getPicture(unsigned field, unsigned char* buffer, int* size) { return getBytes(field, buffer, size); }

int CRecordObj::getAudio(unsigned field, unsigned char* buffer, int* size) { return getBytes(field, buffer, size); }

int CRecordObj::getEntryIntegerValue(unsigned field, int* value) {
  // The index upkeep asks this of every integer it indexes: an integer or a
  // flag of the usual size is read in one lookup. An empty pack, whose
  // error differs between the pack's calls, and every other item take the
  // steps below.
  unsigned packSize = 0;
  if (m_data && !comFailed(m_data->getSize(&packSize)) && packSize > 0) {
    unsigned char bytes[sizeof(int32)];
    unsigned type = 0, size = sizeof bytes;
    if (comFailed(m_data->getItemPtr(field, &type, bytes, &size))) return 0;
    if (type == kLongType && size >= sizeof bytes) {
      int32 stored = 0;
      std::memcpy(&stored, bytes, sizeof stored);
      *value = stored;
      return 1;
    }
    if (type == kBoolType && size <= 1) {
      *value = size == 1 && bytes[0] != 0 ? 1 : 0;
      return 1;
    }
  }
  return getEntryIntegerValueInSteps(field, value);
}

int CRecordObj::getEntryIntegerValueInSteps(unsigned field, int* value) {
  unsigned type = 0, size = 0;
  if (!read([&](IPack* pack) { return pack->getItemInfo(field, &type, &size); })) return 0;
  if (type == kLongType) return getFirstElement(field, value);
  if (type != kBoolType) return uerNoError(kMalformed);
  int stored = 0;
  if (!getBool(field, &stored)) return 0;
  *value = stored != 0 ? 1 : 0;
  return 1;
}

int CRecordObj::getEntryStringValue(unsigned field, CXString* value) { return getString(field, value); }

int CRecordObj::deleteEntry(unsigned field) {
  return read([&](IPack* pack) { return pack->deleteItem(field); });
}

// ---- The data pack and the pack form

int CRecordObj::getDataPack(IPack** pack) {
  *pack = nullptr;
  if (!ensureDataPack()) return 0;
  m_data->AddRef();
  *pack = m_data;
  return 1;
}

int CRecordObj::putDataPack(IPack* pack) {
  m_data = pack;
  return 1;
}

int CRecordObj::getIPack(IPack** pack) {
  *pack = nullptr;
  tPackRef made, list;
  if (!CPack::newEmpty(&made, kOutOfMemory)) return 0;
  if (m_data && comFailed(made->putPack(kDataKey, m_data))) return 0;
  if (!m_undefined.isEmpty() && (!undefinedList(m_undefined, &list) || comFailed(made->putPack(kUndefinedKey, list)))) {
    return 0;
  }
  *pack = made.detach();
  return 1;
}

int CRecordObj::mountPack(IPack* pack) {
  if (!pack) return uerNoError(kcomsErrInvalidArgument);
  m_undefined.clear();
  m_data = nullptr;
  int has = 0;
  if (comFailed(pack->hasKey(kDataKey, &has)) || (has && !mountDataPack(pack))) return 0;
  tPackRef list;
  return !comFailed(pack->hasKey(kUndefinedKey, &has)) &&
         (!has || (!comFailed(pack->getPack(kUndefinedKey, &list)) && addUndefinedFields(list, &m_undefined)));
}

int CRecordObj::mountDataPack(IPack* form) {
  tPackRef data;
  unsigned type = 0;
  if (comFailed(form->getPack(kDataKey, &data)) || comFailed(data->getType(&type))) return 0;
  // Any other item would make a record whose every value fails to read.
  if (type != kRecordType) return uerNoError(kMalformed);
  m_data = data;
  return 1;
}

int CRecordObj::merge(IRecord* other) {
  if (!other) return uerNoError(kcomsErrInvalidArgument);
  tPackRef theirs;
  CStdSet<unsigned int> stored, undefined;
  if (!ensureDataPack() || comFailed(other->getDataPack(&theirs))) return 0;
  // Records may share one data pack; merging it into itself would copy its
  // items onto themselves and changes nothing.
  if (theirs != m_data && (comFailed(m_data->merge(theirs, &stored)) || !m_undefined.removeAll(stored))) return 0;
  if (comFailed(other->getUndefinedEntries(&undefined))) return 0;
  CStdSet<unsigned int>::CIterator it;
  undefined.iterator(&it);
  for (unsigned int field = 0; it.next(&field);) {
    if (!removeValue(field)) return 0;
  }
  return m_undefined.addAll(undefined);
}

int CRecordObj::setID(int id) {
  m_id = id;
  return 1;
}

int CRecordObj::getID(int* id) {
  *id = m_id;
  return 1;
}

// ---- The undefined set

int CRecordObj::getUndefinedEntries(CStdSet<unsigned int>* fields) {
  return fields->clear() && fields->addAll(m_undefined);
}

int CRecordObj::setEntryUndefined(unsigned field) { return removeValue(field) && m_undefined.add(field); }

int CRecordObj::isEntryUndefined(unsigned field, int* undefined) {
  *undefined = m_undefined.contains(field);
  return 1;
}

int CRecordObj::clearUndefinedEntries() { return m_undefined.clear(); }
