// Statistics ranges (CFieldValueRange.h): each accessor reads or writes one
// item of the range's record pack.

#include "CFieldValueRange.h"

#include <new>

#include "CFieldDefinition.h"
#include "CLocaleDescriptor.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kFieldKey = "GUID"_4cc;
constexpr unsigned kTypeKey = "Type"_4cc;
constexpr unsigned kInterpretationKey = "VInt"_4cc;
constexpr unsigned kLocaleKey = "Locl"_4cc;
constexpr unsigned kDisplayKey = "dStr"_4cc;
constexpr unsigned kCountKey = "nItm"_4cc;
constexpr unsigned kFlagKey = "Flag"_4cc;
constexpr unsigned kTimeZoneKey = "TzOf"_4cc;
constexpr unsigned kTopItemsKey = "TopI"_4cc;
constexpr unsigned kMinimumKey = "minV"_4cc;
constexpr unsigned kMaximumKey = "maxV"_4cc;

constexpr int kExpandableBit = 1;
constexpr int32 kNoID = -1;

// Makes `made` (null when memory ran out) with `initialize` and hands it
// out.
template <class Initialize>
int handOut(CFieldValueRange* made, Initialize initialize, CFieldValueRange** range) {
  if (!made) return uerNoError(kOutOfMemory);
  if (!initialize(made)) {
    made->Release();
    return 0;
  }
  *range = made;
  return 1;
}

}  // namespace

CFieldValueRange::CFieldValueRange() : CObjectHeap("FieldValueRange") {}

CFieldValueRange::~CFieldValueRange() = default;

int CFieldValueRange::newObject(CFieldDefinition* field, const CXString& locale, CFieldValueRange** range) {
  return handOut(
      new (std::nothrow) CFieldValueRange, [&](CFieldValueRange* made) { return made->initialize(field, locale); },
      range);
}

int CFieldValueRange::newObject(CFieldValueRange* source, CFieldValueRange** range) {
  return handOut(
      new (std::nothrow) CFieldValueRange, [&](CFieldValueRange* made) { return made->initialize(source); }, range);
}

int CFieldValueRange::newObject(IPack* pack, CFieldValueRange** range) {
  return handOut(
      new (std::nothrow) CFieldValueRange, [&](CFieldValueRange* made) { return made->initialize(pack); }, range);
}

int CFieldValueRange::initialize(CFieldDefinition* field, const CXString& locale) {
  _GUID uid = {};
  u32 type = 0;
  u32 interpretation = 0;
  unsigned language = 0;
  CXString name;
  int found = 0;
  CInterfacePtr<IPack> made;
  if (!field || !field->getFieldUID(&uid) || !field->getFieldType(&type) ||
      !field->getValueInterpretation(&interpretation) || !CLocaleDescriptor::getLanguageID(locale, &language) ||
      !field->getName(language, &name, &found) || (!found && !field->getName(0, &name, nullptr)) ||
      !succeeded(createRecPackInstance(&made)) || !succeeded(made->putGUID(kFieldKey, uid)) ||
      !succeeded(made->putLong(kTypeKey, int(type))) ||
      !succeeded(made->putLong(kInterpretationKey, int(interpretation))) ||
      !succeeded(made->putString(kLocaleKey, locale)) || !succeeded(made->putString(kDisplayKey, name)))
    return 0;
  m_pack = made;
  return 1;
}

int CFieldValueRange::initialize(CFieldValueRange* source) {
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IPack> copy;
  if (!source || !source->getPack(&pack) || !succeeded(pack->createCopy(&copy))) return 0;
  m_pack = copy;
  return 1;
}

int CFieldValueRange::initialize(IPack* pack) {
  if (!pack) return uerNoError(kBadArgument);
  m_pack = pack;
  return 1;
}

void CFieldValueRange::reset() { m_pack = nullptr; }

// ---- The pack's items

int CFieldValueRange::pack(IPack** pack) {
  if (!m_pack) return uerNoError(kRangeWithoutPack);
  (*pack = m_pack)->AddRef();
  return 1;
}

int CFieldValueRange::readLong(unsigned key, int* value) {
  CInterfacePtr<IPack> held;
  return pack(&held) && succeeded(held->getLong(key, value));
}

int CFieldValueRange::writeLong(unsigned key, int value) {
  CInterfacePtr<IPack> held;
  return pack(&held) && succeeded(held->putLong(key, value));
}

int CFieldValueRange::getPack(IPack** out) { return pack(out); }

int CFieldValueRange::getFieldUID(_GUID* field) {
  CInterfacePtr<IPack> held;
  return pack(&held) && succeeded(held->getGUID(kFieldKey, field));
}

int CFieldValueRange::getFieldType(unsigned int* type) {
  return readLong(kTypeKey, reinterpret_cast<int*>(type));
}

int CFieldValueRange::getFieldValueInterpretation(unsigned int* interpretation) {
  return readLong(kInterpretationKey, reinterpret_cast<int*>(interpretation));
}

int CFieldValueRange::getDisplayString(CXString* text) {
  CInterfacePtr<IPack> held;
  return pack(&held) && succeeded(held->getString(kDisplayKey, text));
}

int CFieldValueRange::setDisplayString(const CXString& text) {
  CInterfacePtr<IPack> held;
  return pack(&held) && succeeded(held->putString(kDisplayKey, text));
}

int CFieldValueRange::getItemCount(unsigned int* count) { return readLong(kCountKey, reinterpret_cast<int*>(count)); }

int CFieldValueRange::setItemCount(unsigned int count) { return writeLong(kCountKey, int(count)); }

int CFieldValueRange::isExpandable(int* expandable) {
  CInterfacePtr<IPack> held;
  int has = 0;
  int flags = 0;
  if (!pack(&held) || !succeeded(held->hasKey(kFlagKey, &has)) || (has && !readLong(kFlagKey, &flags))) return 0;
  *expandable = (flags & kExpandableBit) != 0;
  return 1;
}

int CFieldValueRange::setExpandable(int expandable) {
  CInterfacePtr<IPack> held;
  int has = 0;
  int flags = 0;
  if (!pack(&held) || !succeeded(held->hasKey(kFlagKey, &has)) || (has && !readLong(kFlagKey, &flags))) return 0;
  return writeLong(kFlagKey, expandable ? flags | kExpandableBit : flags & ~kExpandableBit);
}

int CFieldValueRange::getItemIdentifier(tItemIdentifier* item) {
  CInterfacePtr<IPack> held;
  int has = 0;
  unsigned long long value = 0;
  if (!pack(&held) || !succeeded(held->hasKey(kMinimumKey, &has))) return 0;
  if (!has) {
    *item = {kNoID, kNoID};
    return 1;
  }
  if (!succeeded(held->getUInt64(kMinimumKey, &value))) return 0;
  *item = {int32(u32(value >> 32)), int32(u32(value))};
  return 1;
}

int CFieldValueRange::setItemIdentifier(const tItemIdentifier& item) {
  CInterfacePtr<IPack> held;
  const unsigned long long value = (static_cast<unsigned long long>(u32(item.catalogID)) << 32) | u32(item.recordID);
  return pack(&held) && succeeded(held->putUInt64(kMinimumKey, value)) &&
         succeeded(held->putUInt64(kMaximumKey, value));
}

int CFieldValueRange::getTopItems(int* isTop, unsigned int* count) {
  CInterfacePtr<IPack> held;
  int has = 0;
  int top = 0;
  if (!pack(&held) || !succeeded(held->hasKey(kTopItemsKey, &has)) || (has && !readLong(kTopItemsKey, &top)))
    return 0;
  if (isTop) *isTop = top != 0;
  if (count) *count = unsigned(top);
  return 1;
}

int CFieldValueRange::setTimeZoneOffset(int seconds) { return writeLong(kTimeZoneKey, seconds); }

int CFieldValueRange::assureTimeZoneOffset() {
  CInterfacePtr<IPack> held;
  int has = 0;
  if (!pack(&held) || !succeeded(held->hasKey(kTimeZoneKey, &has))) return 0;
  if (has) return 1;
  const unsigned now = oiuCurrentTime();
  int local = 0;
  oiuConvertDateToLocal(now, &local);
  return setTimeZoneOffset(int(unsigned(local) - now));
}
