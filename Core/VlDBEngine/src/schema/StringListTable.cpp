// The string-list table (StringListTable.h): entries in the master table,
// IDs from the stored highest ID, notices after the lock.

#include "schema/StringListTable.h"

#include <algorithm>
#include <vector>

#include "CLocaleDescriptor.h"
#include "common/ResultFlags.h"
#include "CPackUtils.h"
#include "CStdSet.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IProgress.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

// An entry is a pack with two items: its ID under this key, and under the next one a pack of texts
// whose keys are language numbers.
constexpr u32 kEntryIDKey = "SLID"_4cc;
constexpr u32 kTextsKey = "SLVl"_4cc;
// The language key of the default text.
constexpr unsigned kDefaultLanguage = 0;

// The count is handed out signed so that callers can compare it with positions that may be
// negative.
int countOf(IPack* list, int* count) {
  unsigned items = 0;
  if (!ok(list->countItems(&items))) return 0;
  *count = int(items);
  return 1;
}

int entryIDOf(IPack* entry, int* id) { return ok(entry->getLong(kEntryIDKey, id)); }

// The entry at `position` and its ID.
int entryAt(IPack* list, int position, IPack** entry, int* id) {
  // *entry may already be set when reading the ID fails, so callers pass a smart pointer that
  // releases it.
  return ok(list->getIndPack(unsigned(position), entry)) && entryIDOf(*entry, id);
}

// The first entry with the ID; 8008 when there is none.
int findByID(IPack* list, int id, int* position, IPack** entry) {
  int count = 0;
  if (!countOf(list, &count)) return 0;
  for (int i = 0; i < count; ++i) {
    CInterfacePtr<IPack> item;
    int itemID = 0;
    // An entry that cannot be read ends the search with its own error, even if the wanted ID
    // stands further on.
    if (!entryAt(list, i, &item, &itemID)) return 0;
    if (itemID == id) {
      *position = i;
      *entry = item.detach();
      return 1;
    }
  }
  return uerNoError(kdbeErrNotFound);
}

// The entry's text in the language, else its default text (*inLanguage
// 0), else "???" and 8008. `inLanguage` may be null.
int textIn(IPack* entry, unsigned language, CXString* text, int* inLanguage) {
  CInterfacePtr<IPack> texts;
  int unused = 0;
  if (!inLanguage) inLanguage = &unused;
  *inLanguage = 0;
  if (!ok(entry->getPack(kTextsKey, &texts))) return 0;
  // Asking for language 0 is answered here too: when the default text exists, it counts as being
  // in the language and *inLanguage is 1.
  if (packHasKey(texts, language)) {
    *inLanguage = 1;
    return ok(texts->getString(language, text));
  }
  if (packHasKey(texts, kDefaultLanguage)) return ok(texts->getString(kDefaultLanguage, text));
  *text = "???";
  // The placeholder is set before the error is raised, so the caller has something to show even
  // though the call fails.
  return uerNoError(kdbeErrNotFound);
}

int newEntry(int id, IPack* texts, IPack** entry) {
  return ok(createRecPackInstance(entry)) && ok((*entry)->putLong(kEntryIDKey, id)) &&
         ok((*entry)->putPack(kTextsKey, texts));
}

// The text under the language and, as the default text, under key 0.
int newTexts(unsigned language, const CXString& text, IPack** texts) {
  // For language 9 the same text ends up under keys 9 and 0. For language 0 both calls write the
  // one key.
  return ok(createRecPackInstance(texts)) && ok((*texts)->putString(language, text)) &&
         ok((*texts)->putString(kDefaultLanguage, text));
}

int insertAt(IPack* list, int position, IPack* entry) {
  int count = 0;
  if (!countOf(list, &count)) return 0;
  // insertPack is given only the position of an existing item. In a list of three, position 2
  // inserts before the last entry, while position 3 appends.
  return ok(position == count ? list->appendPack(entry) : list->insertPack(unsigned(position), entry));
}

// The language of the entry's first text equal to `text`; *matched 0 when
// none is.
int matchLanguage(IPack* entry, const CXString& text, int* matched, unsigned* language) {
  CInterfacePtr<IPack> texts;
  unsigned count = 0;
  *matched = 0;
  if (!ok(entry->getPack(kTextsKey, &texts)) || !ok(texts->countItems(&count))) return 0;
  for (unsigned i = 0; i < count && !*matched; ++i) {
    CXString candidate;
    // *language is overwritten with each key visited, so it means something only when *matched is
    // 1. If the text stands under several keys, the first in the pack's order is reported.
    if (!ok(texts->getIndKey(i, language)) || !ok(texts->getString(*language, &candidate))) return 0;
    *matched = candidate == text;
  }
  return 1;
}

}  // namespace

// Where an addition puts its entry: at the end, at a position, or before
// or after a reference entry.
struct CStringListTable::tPlacement {
  // The kind decides which other members count: `position` for kAtPosition, `referenceID` and
  // `direction` for kAtEntry, and none for kAppend.
  enum tKind { kAppend, kAtPosition, kAtEntry };
  tKind kind;
  int position;
  int referenceID;
  tDirection direction;

  // The position of the new entry in `list`: 8010 for a position outside
  // the list (its count appends), 8008 for a missing reference entry.
  int resolve(IPack* list, int* at) const {
    int count = 0;
    // The place is worked out against the list the caller has just read, so it holds only while
    // the write lock is kept and that list is the one changed.
    if (!countOf(list, &count)) return 0;
    if (kind == kAppend) {
      *at = count;
      return 1;
    }
    if (kind == kAtPosition) {
      if (position < 0 || position > count) return uerNoError(kdbeErrOutOfRange);
      *at = position;
      return 1;
    }
    CInterfacePtr<IPack> reference;
    if (!findByID(list, referenceID, at, &reference)) return 0;
    // With the reference at position 2, "after" gives 3. If that entry was the last of three, 3
    // equals the count and insertAt appends.
    if (direction == kDirectionAfter) ++*at;
    return 1;
  }
};

// Its own channel table: the closing channel, then the entries'.
ORVAN_OFFSETOF_BEGIN
long long CStringListTable::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CStringListTable, m_closing),
                                                    UPDATE_SOURCE_ENTRY(CStringListTable, m_entries), 0};
ORVAN_OFFSETOF_END

CStringListTable::CStringListTable(CVleDatabase* database, IMasterTable* master)
    : CRecordlessTable(database, master) {}

CStringListTable::~CStringListTable() = default;

// There is nothing to read ahead: the entries are fetched from the master table by each operation
// that needs them.
int CStringListTable::load(int*) { return 1; }

// The lock keeps the close from falling into the middle of another thread's operation; operations
// that get the lock afterwards are turned away by checkOpen.
int CStringListTable::close() {
  if (!writeLock()) return 0;
  const int closed = CRecordlessTable::close();
  return writeUnlock(closed, __FILE__, __LINE__) && closed;
}

// Reading and writing take the same lock, so readers also wait for each other.
int CStringListTable::readLock() { return m_lock.lock(); }

int CStringListTable::readUnlock() { return m_lock.unlock(); }

int CStringListTable::writeLock() { return m_lock.lock(); }

// The success flag and the source position are ignored: unlocking neither commits nor undoes
// anything.
int CStringListTable::writeUnlock(int, const char*, int) { return m_lock.unlock(); }

template <class Work>
int CStringListTable::underReadLock(Work&& work) {
  if (!readLock()) return 0;
  // Whether the table is open is asked inside the lock, since another thread may close it while
  // this one waits.
  const int done = checkOpen() && work();
  // The unlock stands first in the expression so that it also runs when the work has failed.
  return readUnlock() && done;
}

template <class Work>
int CStringListTable::underWriteLock(Work&& work) {
  if (!writeLock()) return 0;
  const int done = checkOpen() && work();
  return writeUnlock(done, __FILE__, __LINE__) && done;
}

// The list is stored under the table's name. The name is read with the _alreadyLocked getter
// because the callers run with the lock held.
int CStringListTable::readList(IPack** list) {
  CXString name;
  getName_alreadyLocked(&name);
  return ok(masterTable()->getStringList(name, list));
}

// Stores the whole list at once. The operations here edit the list they have read, and this call
// is what puts their edits into the master table.
int CStringListTable::writeList(IPack* list) {
  CXString name;
  getName_alreadyLocked(&name);
  return ok(masterTable()->putStringList(name, list));
}

// ---- Reading

int CStringListTable::isValid(int* valid) {
  *valid = isClosed() ? 0 : 1;
  return 1;
}

int CStringListTable::countEntries(int* count) {
  return underReadLock([&]() -> int {
    CInterfacePtr<IPack> list;
    return readList(&list) && countOf(list, count);
  });
}

// countEntries takes m_lock itself, so a caller that already holds it depends on the lock being
// re-entrant. *count is 0 when the list could not be read.
int CStringListTable::countRecords_alreadyLocked(int, unsigned* count) {
  int entries = 0;
  const int counted = countEntries(&entries);
  *count = unsigned(entries);
  return counted;
}

int CStringListTable::getIndEntry(int position, unsigned language, int* id, CXString* text, int* inLanguage) {
  return underReadLock([&]() -> int {
    CInterfacePtr<IPack> list, entry;
    int count = 0;
    if (!readList(&list) || !countOf(list, &count)) return 0;
    // Here the count itself is out of range, unlike in an insertion, where it means the end.
    if (position < 0 || position >= count) return uerNoError(kdbeErrOutOfRange);
    // *id is filled before the text is looked up, so it is known even when the entry has no usable
    // text and the call fails.
    return entryAt(list, position, &entry, id) && textIn(entry, language, text, inLanguage);
  });
}

int CStringListTable::getEntryByID(int id, unsigned language, CXString* text, int* inLanguage) {
  return underReadLock([&]() -> int {
    CInterfacePtr<IPack> list, entry;
    int position = 0;
    return readList(&list) && findByID(list, id, &position, &entry) && textIn(entry, language, text, inLanguage);
  });
}

int CStringListTable::getEntriesPack(IPack** entries) {
  *entries = nullptr;
  CInterfacePtr<IPack> result;
  const int built = underReadLock([&]() -> int {
    CInterfacePtr<IPack> list;
    int count = 0;
    if (!readList(&list) || !countOf(list, &count) || !ok(createRecPackInstance(&result))) return 0;
    for (int i = 0; i < count; ++i) {
      CInterfacePtr<IPack> entry, texts;
      int id = 0;
      // The result is keyed by entry ID, and each value is the entry's full pack of texts by
      // language. No language is chosen and no default is substituted.
      if (!entryAt(list, i, &entry, &id) || !ok(entry->getPack(kTextsKey, &texts)) ||
          !ok(result->putPack(u32(id), texts))) {
        return 0;
      }
    }
    return 1;
  });
  // Handed over only when complete; after a failure the caller's pointer stays null and the
  // partial pack is released.
  if (built) *entries = result.detach();
  return built;
}

// Under the read lock, so that it sees a whole list of an open table.
int CStringListTable::findEntryByName(const CXString& text, int* id, int* found) {
  const unsigned wanted = uiuGetModuleDefaultLanguage();
  *found = 0;
  return underReadLock([&]() -> int {
    CInterfacePtr<IPack> list;
    int count = 0;
    unsigned resultLanguage = 0;
    if (!readList(&list) || !countOf(list, &count)) return 0;
    for (int i = 0; i < count; ++i) {
      CInterfacePtr<IPack> entry;
      int entryID = 0, matched = 0;
      unsigned language = 0;
      if (!entryAt(list, i, &entry, &entryID) || !matchLanguage(entry, text, &matched, &language)) return 0;
      // Decides between several entries with the text. The first match is taken, one found under
      // the default key gives way to any later match, and one in the module's language replaces
      // whatever came before. With matches under 0, 7 and the wanted language in that order, each
      // replaces the one before; without the third, the match under 7 stays.
      if (matched && (!*found || resultLanguage == 0 || language == wanted)) {
        *found = 1;
        *id = entryID;
        resultLanguage = language;
      }
    }
    return 1;
  });
}

// ---- IDs

int CStringListTable::makeNewID(int* id) {
  // The stored number is the highest ID handed out so far: 7 stored gives 8, and -1 gives ID 0. It
  // is raised before the entry is written, so a later failure leaves a gap in the IDs and never a
  // repeat.
  CXString name;
  int highest = -1;
  getName_alreadyLocked(&name);
  if (!ok(masterTable()->getStringListTableMaxID(name, &highest))) return 0;
  *id = highest + 1;
  return ok(masterTable()->setStringListTableMaxID(name, *id));
}

// Does more than check: once the ID is known to be free, the stored highest ID is moved past it,
// so that makeNewID cannot come to the same ID later.
int CStringListTable::checkIDUnique(IPack* list, int id) {
  int count = 0;
  if (!countOf(list, &count)) return 0;
  for (int i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    int entryID = 0;
    if (!entryAt(list, i, &entry, &entryID)) return 0;
    if (entryID == id) return uerNoError(kdbeErrEntryIDInUse);
  }
  CXString name;
  int highest = -1;
  getName_alreadyLocked(&name);
  return ok(masterTable()->getStringListTableMaxID(name, &highest)) &&
         ok(masterTable()->setStringListTableMaxID(name, (id > highest ? id : highest) + 1));
}

// ---- Changes

int CStringListTable::addEntry(unsigned language, const CXString* text, const tPlacement& placement, int id,
                               int* newID) {
  // Refused before the lock is taken; the lambda below relies on `text` not being null.
  if (!text) return uerNoError(kdbeErrOutOfRange);
  // A negative `id` asks for a new ID, which makeNewID then puts into `assigned`; otherwise the
  // given ID is used as it is.
  int position = 0, assigned = id;
  // The place is settled before an ID is taken, so a refused addition
  // uses up no ID.
  const int added = underWriteLock([&]() -> int {
    CInterfacePtr<IPack> list, texts, entry;
    // Each step runs only if those before it succeeded, and the list is written last, so a failure
    // on the way leaves the stored entries unchanged.
    return readList(&list) && placement.resolve(list, &position) &&
           (id < 0 ? makeNewID(&assigned) : checkIDUnique(list, id)) && newTexts(language, *text, &texts) &&
           newEntry(assigned, texts, &entry) && insertAt(list, position, entry) && writeList(list);
  });
  if (!added) return 0;
  if (newID) *newID = assigned;
  // Sent once underWriteLock has let go of the lock, so listeners may call back into the table. By
  // then another thread may have changed the list, so the position is the one at the time of the
  // insertion.
  notifyAdded(assigned, position);
  return 1;
}

// The -1 asks for a new ID. The zeros and the direction only fill the placement, as kAppend reads
// none of them.
int CStringListTable::appendEntry(unsigned language, const CXString* text, int* newID) {
  return addEntry(language, text, {tPlacement::kAppend, 0, 0, kDirectionBefore}, -1, newID);
}

// The ID must be 0 or more: a negative one would be taken as a request for a new ID, and with no
// `newID` the caller would not learn which.
int CStringListTable::appendEntryGivenID(unsigned language, const CXString* text, int id) {
  return addEntry(language, text, {tPlacement::kAppend, 0, 0, kDirectionBefore}, id, nullptr);
}

// Accepts positions from 0 to the count, the latter meaning the end. The range is checked in
// tPlacement::resolve, under the lock.
int CStringListTable::insertEntry(unsigned language, const CXString* text, int position, int* newID) {
  return addEntry(language, text, {tPlacement::kAtPosition, position, 0, kDirectionBefore}, -1, newID);
}

int CStringListTable::insertEntryGivenID(unsigned language, const CXString* text, int position, int id) {
  return addEntry(language, text, {tPlacement::kAtPosition, position, 0, kDirectionBefore}, id, nullptr);
}

int CStringListTable::insertEntryAtEntry(unsigned language, const CXString* text, int referenceID,
                                         tDirection direction, int* newID) {
  return addEntryAtEntry(language, text, referenceID, direction, -1, newID);
}

int CStringListTable::insertEntryAtEntryGivenID(unsigned language, const CXString* text, int referenceID,
                                                tDirection direction, int id) {
  return addEntryAtEntry(language, text, referenceID, direction, id, nullptr);
}

int CStringListTable::addEntryAtEntry(unsigned language, const CXString* text, int referenceID,
                                      tDirection direction, int id, int* newID) {
  // resolve treats every value except kDirectionAfter as "before", so an invalid direction has to
  // be stopped here.
  if (direction != kDirectionBefore && direction != kDirectionAfter) return uerNoError(kdbeErrOutOfRange);
  return addEntry(language, text, {tPlacement::kAtEntry, 0, referenceID, direction}, id, newID);
}

int CStringListTable::updateEntry(int id, unsigned language, const CXString* text) {
  // Changes the text of one language only. The default text written when the entry was made stays
  // as it is unless `language` is 0.
  if (!text) return uerNoError(kdbeErrOutOfRange);
  int changed = 0;
  const int done = underWriteLock([&]() -> int {
    CInterfacePtr<IPack> list, entry, texts;
    int position = 0;
    if (!readList(&list) || !findByID(list, id, &position, &entry) || !ok(entry->getPack(kTextsKey, &texts))) {
      return 0;
    }
    CXString stored;
    // An identical text is a success without a write and, as `changed` stays 0, without a notice.
    if (packHasKey(texts, language) && ok(texts->getString(language, &stored)) && stored == *text) return 1;
    // Set before the writes, but the notice also needs them to succeed. The new pack is inserted
    // first, which pushes the old one to the next position: for position 2, insert at 2, then
    // delete item 3. Inserting first means the position is still that of an existing item, even
    // for the last entry.
    changed = 1;
    // The entry is replaced where it stands.
    return ok(texts->putString(language, *text)) && ok(entry->putPack(kTextsKey, texts)) &&
           ok(list->insertPack(unsigned(position), entry)) && ok(list->deleteIndItem(unsigned(position) + 1)) &&
           writeList(list);
  });
  if (done && changed) notifyUpdated(id);
  return done;
}

int CStringListTable::deleteEntry(int position) {
  int id = 0;
  const int done = underWriteLock([&]() -> int {
    CInterfacePtr<IPack> list, entry;
    int count = 0;
    if (!readList(&list) || !countOf(list, &count)) return 0;
    if (position < 0 || position >= count) return uerNoError(kdbeErrOutOfRange);
    // The ID is read before the removal because the notice needs it and the position no longer
    // leads to the entry afterwards.
    return entryAt(list, position, &entry, &id) && removeEntry(list, position);
  });
  if (done) notifyDeleted(id);
  return done;
}

int CStringListTable::deleteEntryByID(int id) {
  const int done = underWriteLock([&]() -> int {
    CInterfacePtr<IPack> list, entry;
    int position = 0;
    // If several entries have the ID, only the first is removed.
    return readList(&list) && findByID(list, id, &position, &entry) && removeEntry(list, position);
  });
  if (done) notifyDeleted(id);
  return done;
}

// The highest ID stays: a deleted entry's ID is not handed out again.
int CStringListTable::removeEntry(IPack* list, int position) {
  return ok(list->deleteIndItem(unsigned(position))) && writeList(list);
}

// ---- Notices

int CStringListTable::startBulkUpdate() {
  // A flag and not a counter, so bulk updates do not nest: the first endBulkUpdate ends them all.
  m_bulkUpdate = 1;
  return 1;
}

// Whoever clears the flag sends the one notice of the bulk update.
int CStringListTable::endBulkUpdate() {
  // The exchange reads and clears the flag in one step, so of two threads ending together just one
  // sends the notice. It is sent whether or not anything changed; without a bulk update under way
  // nothing is sent.
  if (m_bulkUpdate.exchange(0)) m_entries.notifyStringListTableEntriesChanged(this);
  return 1;
}

void CStringListTable::notifyAdded(int id, int position) {
  // The flag is looked at when the notice is due, after the change is stored. A suppressed notice
  // is not kept for later; endBulkUpdate's general notice stands in for it.
  if (!m_bulkUpdate) m_entries.notifyStringListTableEntryAdded(this, id, position);
}

void CStringListTable::notifyUpdated(int id) {
  if (!m_bulkUpdate) m_entries.notifyStringListTableEntryUpdated(this, id);
}

void CStringListTable::notifyDeleted(int id) {
  if (!m_bulkUpdate) m_entries.notifyStringListTableEntryDeleted(this, id);
}

// Passes this class's list, which has the entries' channel besides the closing one. The inherited
// method would offer the closing channel alone.
int CStringListTable::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CStringListTable::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

// ---- Maintenance and copies

int CStringListTable::repair_alreadyLocked(IProgress* progress, int*) {
  CInterfacePtr<IPack> list;
  int count = 0;
  // The work does not go through underWriteLock, as the caller has the lock, so the check for a
  // closed table is made here.
  if (!checkOpen() || !readList(&list) || !countOf(list, &count)) return 0;
  // ids[i] is the ID of the list's item i. The loop below keeps the two in step by deleting from
  // both at the same index.
  std::vector<int> ids(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    if (!entryAt(list, i, &entry, &ids[unsigned(i)])) return 0;
  }
  // Of entries with one ID the last is kept.
  int removed = 0;
  // The index moves on only past an entry that stays. For IDs 4, 7, 4 the first 4 recurs later and
  // is deleted; index 0 then holds 7, which stays, as does the last 4, leaving 7, 4.
  for (unsigned i = 0; i < ids.size();) {
    if (std::find(ids.begin() + i + 1, ids.end(), ids[i]) == ids.end()) {
      ++i;
      continue;
    }
    if (!ok(list->deleteIndItem(i))) return 0;
    ids.erase(ids.begin() + i);
    removed = 1;
  }
  // A list without repeated IDs is not written back.
  if (removed && !writeList(list)) return 0;
  if (!keepHighestIDAbove(ids)) return 0;
  // Reports the number of entries before the removals, so the total matches what a count taken
  // beforehand announced.
  if (progress) progress->addValue(unsigned(count));
  return 1;
}

// A list whose IDs passed the stored highest one would hand out an ID that
// it holds: the highest ID is raised to the list's.
int CStringListTable::keepHighestIDAbove(const std::vector<int>& ids) {
  CXString name;
  int highest = -1;
  getName_alreadyLocked(&name);
  if (!ok(masterTable()->getStringListTableMaxID(name, &highest))) return 0;
  // An empty list counts as -1, the value from which the first new ID becomes 0.
  const int listHighest = ids.empty() ? -1 : *std::max_element(ids.begin(), ids.end());
  // The stored number is raised but never lowered: with 9 stored and 12 in the list it becomes 12,
  // while 20 stays 20, so IDs of deleted entries remain used up.
  return listHighest <= highest || ok(masterTable()->setStringListTableMaxID(name, listHighest));
}

int CStringListTable::cloneFrom_alreadyLocked(ITablePrivate* source) {
  CInterfacePtr<IStringListTable> from;
  CInterfacePtr<IPack> list;
  CStdSet<unsigned> languages;
  int count = 0;
  if (!checkOpen()) return 0;
  // The source is read through IStringListTable alone, so it may be any table that offers this
  // interface, whatever way it stores its texts.
  if (!source || !ok(source->QueryInterface(IID_IStringListTable, reinterpret_cast<void**>(&from))) || !from) {
    return uerNoError(kdbeErrNoInterface);
  }
  // The default key is added to the installed languages so that cloneTexts also asks for the
  // default text.
  if (!CLocaleDescriptor::getInstalledLanguageIDs(&languages) || !languages.add(kDefaultLanguage) ||
      !ok(from->countEntries(&count)) || !ok(createListPackInstance(&list))) {
    return 0;
  }
  std::vector<int> ids;
  for (int position = 0; position < count; ++position) {
    CInterfacePtr<IPack> texts, entry;
    int id = 0;
    // cloneTexts must come first: it supplies both the ID and the texts from which newEntry builds
    // the entry.
    if (!ok(createRecPackInstance(&texts)) || !cloneTexts(from, position, languages, texts, &id) ||
        !newEntry(id, texts, &entry) || !ok(list->appendPack(entry))) {
      return 0;
    }
    ids.push_back(id);
  }
  CXString name;
  getName_alreadyLocked(&name);
  // The highest ID comes from the copied entries, not from the source's stored number: for IDs 2,
  // 5, 3 it is 5, and the next new entry gets 6.
  const int highest = ids.empty() ? -1 : *std::max_element(ids.begin(), ids.end());
  // The new list replaces the table's former one as a whole, and only after every entry has been
  // copied.
  return writeList(list) && ok(masterTable()->setStringListTableMaxID(name, highest));
}

// The texts that the entry at `position` of `source` has in exactly one of
// the languages, and as the default text whatever text the source falls
// back to: a source that keeps its texts elsewhere (the built-in lists of a
// new catalog) would otherwise leave the entry without any text.
int CStringListTable::cloneTexts(IStringListTable* source, int position, CStdSet<unsigned>& languages, IPack* texts,
                                 int* id) {
  CStdSet<unsigned>::CIterator it;
  unsigned language = 0;
  if (!languages.iterator(&it)) return 0;
  while (it.next(&language)) {
    CXString text;
    int inLanguage = 0;
    // Each pass sets *id anew to the same entry's ID. As the set includes the default key, there
    // is at least one pass.
    if (!ok(source->getIndEntry(position, language, id, &text, &inLanguage))) return 0;
    // A fallback text is dropped for a real language, or it would look like a translation. With
    // languages 9, 12 and 0 and an entry that has texts under 9 and 0, the text under 9 is copied,
    // 12 is skipped because it fell back, and 0 is copied.
    if ((inLanguage || language == kDefaultLanguage) && !ok(texts->putString(language, text))) return 0;
  }
  return 1;
}

int CStringListTable::copyFrom_alreadyLocked(ITablePrivate* source, IProgress* progress, int* canceled) {
  // Moves no entries: the method only advances the progress by the source's entry count and picks
  // up a cancellation. Without a progress object it succeeds before even looking at the source.
  if (!progress) return 1;
  CInterfacePtr<IStringListTable> from;
  int count = 0;
  if (!source || !ok(source->QueryInterface(IID_IStringListTable, reinterpret_cast<void**>(&from))) || !from) {
    return uerNoError(kdbeErrNoInterface);
  }
  if (!ok(from->countEntries(&count))) return 0;
  progress->addValue(unsigned(count));
  // Read after the report, so *canceled reflects the state once this table's share has been added.
  if (canceled) progress->getCanceled(canceled);
  return 1;
}

// ---- Interface map and parts

ORVAN_BEGIN_INTERFACE_MAP(CStringListTable, COrvanTarget)
ORVAN_INTERFACE_PART(CStringListTable, IID_IStringListTable, IStringListTable)
ORVAN_INTERFACE_PART(CStringListTable, IID_ITablePrivate, ITablePrivate)
ORVAN_INTERFACE_PART(CStringListTable, IID_IUpdateSource, IUpdateSource)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CStringListTable, IStringListTable)

#define CSTRINGLISTTABLE_FORWARD(name, parameters, arguments)          \
  tResultCode CStringListTable::XIStringListTable::name parameters { \
    ORVAN_METHOD_PROLOGUE(CStringListTable, IStringListTable);       \
    return comResultOf(pThis->name arguments);                       \
  }
ISTRINGLISTTABLE_OPERATIONS(CSTRINGLISTTABLE_FORWARD)
#undef CSTRINGLISTTABLE_FORWARD
