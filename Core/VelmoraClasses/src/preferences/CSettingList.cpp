// Setting lists (CSettingList.h). Every value operation runs with errors
// silenced: a missing option or a list that cannot be read is the caller's
// answer, not an error.

#include "CSettingList.h"

#include <algorithm>
#include <vector>

#include "FourCharCode.h"
#include "guidToString.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kOptionID = "OpID"_4cc;
constexpr unsigned kOptionValue = "OpVl"_4cc;
constexpr unsigned kInteger = "Long"_4cc;
constexpr unsigned kString = "UChr"_4cc;
constexpr unsigned kBytes = "Byte"_4cc;

CXString optionText(const _GUID& id) {
  CXString text;
  guidToString(id, &text, 0);
  return text;
}

}  // namespace

CSettingList::CSettingList(const char* typeName) : CObjectHeap(typeName), CBasePrefs(typeName) {}

int CSettingList::getOptionPack(const CXString& id, IPack** entry) {
  CuerSilentScope silent;
  IPack* const list = pack();
  unsigned count = 0;
  if (!list || comFailed(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> candidate;
    CXString candidateID;
    if (comFailed(list->getIndPack(i, &candidate)) || comFailed(candidate->getString(kOptionID, &candidateID)))
      return 0;
    if (!candidateID.equals(id, kStringCompareIgnoreCase)) continue;
    if (entry) *entry = candidate.detach();
    return 1;
  }
  return 0;
}

int CSettingList::valueEntry(const CXString& id, unsigned type, IPack** entry, unsigned* size) {
  CuerSilentScope silent;
  CInterfacePtr<IPack> found;
  unsigned stored = 0;
  if (!getOptionPack(id, &found) || comFailed(found->getItemInfo(kOptionValue, &stored, size)) || stored != type)
    return 0;
  *entry = found.detach();
  return 1;
}

template <class Put>
int CSettingList::replaceEntry(const CXString& id, Put put) {
  CuerSilentScope silent;
  IPack* const list = pack();
  if (!list) return 1;
  CInterfacePtr<IPack> entry;
  if (!deleteOption(id) || !createRecPack(&entry) || comFailed(entry->putString(kOptionID, id)) ||
      comFailed(put(entry.operator->())) || comFailed(list->appendPack(entry))) {
    return 0;
  }
  m_modified = 1;
  return 1;
}

int CSettingList::setOptionIntegerValue(const CXString& id, int value) {
  int stored = 0;
  if (pack() && getOptionIntegerValue(id, &stored) && stored == value) return 1;
  return replaceEntry(id, [value](IPack* entry) { return entry->putLong(kOptionValue, value); });
}

int CSettingList::setOptionStringValue(const CXString& id, const CXString& value) {
  CXString stored;
  if (pack() && getOptionStringValue(id, &stored) && stored == value) return 1;
  return replaceEntry(id, [&value](IPack* entry) { return entry->putString(kOptionValue, value); });
}

int CSettingList::setOptionBinaryValue(const CXString& id, const void* data, unsigned size) {
  return replaceEntry(id, [data, size](IPack* entry) {
    return entry->putByteArray(kOptionValue, static_cast<unsigned char*>(const_cast<void*>(data)), size);
  });
}

int CSettingList::getOptionIntegerValue(const CXString& id, int* value) {
  CuerSilentScope silent;
  CInterfacePtr<IPack> entry;
  unsigned size = 0;
  return valueEntry(id, kInteger, &entry, &size) && !comFailed(entry->getLong(kOptionValue, value));
}

int CSettingList::getOptionStringValue(const CXString& id, CXString* value) {
  CuerSilentScope silent;
  CInterfacePtr<IPack> entry;
  unsigned size = 0;
  return valueEntry(id, kString, &entry, &size) && !comFailed(entry->getString(kOptionValue, value));
}

int CSettingList::getOptionBinaryValue(const CXString& id, void* buffer, unsigned bufferSize, unsigned* size) {
  CuerSilentScope silent;
  CInterfacePtr<IPack> entry;
  unsigned stored = 0;
  if (!valueEntry(id, kBytes, &entry, &stored)) return 0;
  if (buffer && bufferSize) {
    // The whole value is read, then as much of it as fits is handed out.
    std::vector<unsigned char> whole(stored);
    unsigned read = stored;
    if (comFailed(entry->getByteArray(kOptionValue, whole.data(), &read))) return 0;
    std::copy(whole.begin(), whole.begin() + (bufferSize < stored ? bufferSize : stored),
              static_cast<unsigned char*>(buffer));
  }
  if (size) *size = stored;
  return 1;
}

int CSettingList::optionHasValue(const CXString& id, int* has) {
  *has = getOptionPack(id, nullptr);
  return 1;
}

int CSettingList::deleteOption(const CXString& id) {
  CuerSilentScope silent;
  IPack* const list = pack();
  unsigned count = 0;
  if (!list || comFailed(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    CXString entryID;
    if (comFailed(list->getIndPack(i, &entry))) return 0;
    if (comFailed(entry->getString(kOptionID, &entryID)) || !entryID.equals(id, kStringCompareIgnoreCase)) continue;
    return !comFailed(list->deleteIndItem(i));
  }
  return 1;
}

int CSettingList::getIPack(IPack** list) {
  IPack* const held = pack();
  if (!held) return 0;
  held->AddRef();
  *list = held;
  return 1;
}

int CSettingList::setOptionIntegerValue(const _GUID& id, int value) {
  return setOptionIntegerValue(optionText(id), value);
}

int CSettingList::setOptionStringValue(const _GUID& id, const CXString& value) {
  return setOptionStringValue(optionText(id), value);
}

int CSettingList::setOptionBinaryValue(const _GUID& id, const void* data, unsigned size) {
  return setOptionBinaryValue(optionText(id), data, size);
}

int CSettingList::getOptionIntegerValue(const _GUID& id, int* value) {
  return getOptionIntegerValue(optionText(id), value);
}

int CSettingList::getOptionStringValue(const _GUID& id, CXString* value) {
  return getOptionStringValue(optionText(id), value);
}

int CSettingList::getOptionBinaryValue(const _GUID& id, void* buffer, unsigned bufferSize, unsigned* size) {
  return getOptionBinaryValue(optionText(id), buffer, bufferSize, size);
}

int CSettingList::optionHasValue(const _GUID& id, int* has) { return optionHasValue(optionText(id), has); }

int CSettingList::deleteOption(const _GUID& id) { return deleteOption(optionText(id)); }
