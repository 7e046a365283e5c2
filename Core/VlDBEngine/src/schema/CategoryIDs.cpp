// A record's category IDs (CategoryIDs.h).

#include "schema/CategoryIDs.h"

#include <algorithm>
#include <new>

#include "common/ResultFlags.h"
#include "schema/Int32FieldValues.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"
#include "ummBytes.h"

int CCategoryIDs::initializeFromRecord(IRecord* record) {
  return readInt32FieldValues(record, kCategoriesFieldID, &m_ids);
}

int CCategoryIDs::initializeFromIDList(IIDList* list) {
  if (!list) return uerNoError(kdbeErrInvalidArgument);
  int count = 0, got = 0;
  if (!ok(list->countIDs(&count))) return 0;
  try {
    // A negative count would become a huge size_t, hence the floor of 0.
    m_ids.assign(size_t(std::max(count, 0)), 0);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  if (count > 0 && !ok(list->getIDs(0, count, m_ids.data(), &got))) return 0;
  // The list may deliver fewer IDs than it counted; the zeros behind them are cut off.
  m_ids.resize(size_t(std::clamp(got, 0, std::max(count, 0))));
  return 1;
}

int CCategoryIDs::addToIDList(IIDList* list) const {
  if (!list) return uerNoError(kdbeErrInvalidArgument);
  // Stops at the first ID that fails; nothing takes back those added before it.
  for (auto id = m_ids.rbegin(); id != m_ids.rend(); ++id) {
    if (!ok(list->addID(*id, nullptr, nullptr))) return 0;
  }
  return 1;
}

int CCategoryIDs::putToRecord(IRecord* record) const {
  if (m_ids.empty()) {
    // An absent field counts as success without a delete.
    int has = 0;
    if (!ok(record->hasFieldEntry(kCategoriesFieldID, &has))) return 0;
    return !has || ok(record->deleteEntry(kCategoriesFieldID));
  }
  std::vector<unsigned char> bytes;
  try {
    bytes.resize(m_ids.size() * 4);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  // The IDs 1 and 258 become the bytes 00 00 00 01 00 00 01 02.
  for (size_t i = 0; i < m_ids.size(); ++i) ummWriteBE32(&bytes[i * 4], u32(m_ids[i]));
  return ok(record->putBinary(kCategoriesFieldID, bytes.data(), int(bytes.size())));
}

int CCategoryIDs::removeAllThatNotExistInIDList(IIDList* existing, int* removed) {
  *removed = 0;
  if (!existing) return uerNoError(kdbeErrInvalidArgument);
  // The result is gathered apart, so m_ids is unchanged if a lookup or an allocation fails. With
  // m_ids 7, 3, 7, 9 and a list holding 3 and 7, kept is first 7, 3, 7 and ends as 3, 7.
  std::vector<int> kept;
  try {
    for (const int id : m_ids) {
      int present = 0;
      if (!ok(existing->hasID(id, &present, nullptr))) return 0;
      if (present) kept.push_back(id);
    }
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  // Equal sizes mean nothing was dropped, so order and duplicates stay.
  if (kept.size() == m_ids.size()) return 1;
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  m_ids.swap(kept);
  *removed = 1;
  return 1;
}

int CCategoryIDs::getIDs(CStdSet<int>* ids) const {
  // The former content goes first; a failure further on leaves the set with only part of the IDs.
  if (!ids->clear()) return 0;
  for (const int id : m_ids) {
    if (!ids->add(id)) return uerNoError(kdbeErrOutOfMemory);
  }
  return 1;
}
