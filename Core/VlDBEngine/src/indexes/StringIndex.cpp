// The string index (StringIndex.h).

#include "indexes/StringIndex.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "indexes/BTreeIndexIterator.h"
#include "indexes/BTreeKeyIndex.h"
#include "storage/HeldUntilUnlock.h"
#include "CCthLockGuard.h"
#include "storage/CPinnedPage.h"
#include "CStdVector.h"
#include "CXString.h"
#include "indexes/FileIDList.h"
#include "IIDListExtension.h"
#include "ILFileBase.h"
#include "IPhysicalFile.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

// Keys are made of at most 256 characters, except the suffixes of long
// texts in newer catalogs.
constexpr u32 kKeyBytes = 512;
// Deleting the pieces of a text longer than this removes every entry of the
// record instead.
constexpr u32 kLongestPieceWiseDelete = 32768;
constexpr unsigned kFirstNodeNumberVersion = 12;
constexpr int kFirstWholeSubstringVersion = 16;
constexpr u32 kSubstringCharacters = 256;
constexpr unsigned kCopyPageBytes = 32768;

const u16* unitsOf(const CXString& text, u32* count) {
  *count = 0;
  const u16* units = text.getUCharPtrReadOnly(count);
  if (!units) *count = 0;
  return units;
}

// The iterator's key: the entry's key bytes, not the text.
void decodeStringKey(const tBTreeEntry& entry, int, tAnyIndexKey* key) {
  key->keyType = kAnyIndexKeyString;
  key->stringKey.length = std::min<unsigned>(entry.keyLength, sizeof key->stringKey.bytes);
  std::memcpy(key->stringKey.bytes, entry.key, key->stringKey.length);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CStringIndex, COrvanTarget)
ORVAN_INTERFACE_PART(CStringIndex, IID_IStringIndex, IStringIndex)
ORVAN_INTERFACE_PART(CStringIndex, IID_IAdvancedIndex, IAdvancedIndex)
ORVAN_INTERFACE_PART(CStringIndex, IID_IStringEqualRun, IStringEqualRun)
ORVAN_INTERFACE_PART(CStringIndex, IID_IIndexRecordIDs, IIndexRecordIDs)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CStringIndex, IStringIndex)
ORVAN_IMPLEMENT_IUNKNOWN(CStringIndex, IAdvancedIndex)
ORVAN_IMPLEMENT_IUNKNOWN(CStringIndex, IStringEqualRun)
ORVAN_IMPLEMENT_IUNKNOWN(CStringIndex, IIndexRecordIDs)
ORVAN_IMPLEMENT_CREATABLE(CStringIndex, CLSID_CStringIndex, "Orvan.vle.StringIndex.1",
                          "Velmora database engine string index file")

#define CSTRINGINDEX_FORWARD(Part, name, parameters, arguments) \
  tResultCode CStringIndex::X##Part::name parameters {          \
    ORVAN_METHOD_PROLOGUE(CStringIndex, Part);                  \
    return comResultOf(pThis->name arguments);                  \
  }
#define CSTRINGINDEX_FORWARD_INDEX(...) CSTRINGINDEX_FORWARD(IStringIndex, __VA_ARGS__)
#define CSTRINGINDEX_FORWARD_ADVANCED(...) CSTRINGINDEX_FORWARD(IAdvancedIndex, __VA_ARGS__)
ISTRINGINDEX_OPERATIONS(CSTRINGINDEX_FORWARD_INDEX)
IADVANCEDINDEX_OPERATIONS(CSTRINGINDEX_FORWARD_ADVANCED)
CSTRINGINDEX_FORWARD(IStringEqualRun, findEqualRun, (const CXString& text, int* first, int* last, int* lastID),
                     (text, first, last, lastID))
CSTRINGINDEX_FORWARD(IIndexRecordIDs, getRecordIDsUnordered, (std::vector<int>* ids, int* complete), (ids, complete))
#undef CSTRINGINDEX_FORWARD_ADVANCED
#undef CSTRINGINDEX_FORWARD_INDEX
#undef CSTRINGINDEX_FORWARD

CStringIndex::CStringIndex() : CStringIndex(0) {}

CStringIndex::CStringIndex(u32 language, int definedValuesFile)
    : m_language(language), m_definedValuesFile(definedValuesFile) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CStringIndex::~CStringIndex() { decreaseModuleUsage(__FILE__, __LINE__); }

void CStringIndex::OnFinalRelease() {
  if (m_removeOnRelease && !m_removed && m_manager) remove();
  if (m_heldByFile) {
    // Released inside the write session: what it holds goes into the pages
    // now, which the session commits.
    {
      CCthLockGuard<CCommonSimpleLock> guard(m_lock);
      if (guard.locked()) {
        addHeldWords();
        addHeldDefined();
      }
    }
    forgetHeld(m_manager, this);
    m_heldByFile = 0;
  }
  m_definedValues = nullptr;
  unbind();
  COrvanTarget::OnFinalRelease();
}

// ---- The logical file

int CStringIndex::bindTree() {
  if (!m_logicalFile) return uerNoError(kdbeErrNoLogicalFile);
  m_tree = {};
  m_tree.logicalFile = m_logicalFile;
  m_tree.ownerFile = this;
  return 1;
}

int CStringIndex::nodeNumbers() const { return m_version >= kFirstNodeNumberVersion; }

// An index made without a language (by the class factory) has no map until
// it takes one over in copyFrom; its keys are the plain code units.
int CStringIndex::loadSortMap() {
  m_sortMap = nullptr;
  return m_language == 0 || initSortMap(m_language, &m_sortMap);
}

int CStringIndex::initialWrite() {
  if (!m_logicalFile) return uerNoError(kdbeErrNoLogicalFile);
  dropHeldWords();
  // create and reset open the emptied list again in initialRead.
  m_heldDefined.clear();
  if (m_definedValues) {
    if (comFailed(m_definedValues->removeAllIDs())) return 0;
    m_definedValues = nullptr;
  }
  return bindTree() && dbtInitialWrite(&m_tree, nodeNumbers()) && loadSortMap();
}

int CStringIndex::initialRead() {
  CInterfacePtr<IFileCache> cache;
  if (!m_logicalFile) return uerNoError(kdbeErrNoLogicalFile);
  dropHeldWords();
  if (!bindTree() || !dbtInitialRead(&m_tree, nodeNumbers()) || !loadSortMap()) return 0;
  if (comFailed(m_manager->QueryInterface(IID_IFileCache, reinterpret_cast<void**>(&cache)))) {
    return uerNoError(kdbeErrNoInterface);
  }
  return m_definedValuesFile <= 0 || m_definedValues || openDefinedValues();
}

int CStringIndex::openDefinedValues() {
  CInterfacePtr<ILFileBase> base;
  CFileIDList* list = new (std::nothrow) CFileIDList;
  if (!list) return uerNoError(kdbeErrOutOfMemory);
  const tResultCode answered = list->ExternalQueryInterface(IID_ILFileBase, reinterpret_cast<void**>(&base));
  list->ExternalRelease();
  if (comFailed(answered)) return uerNoError(kdbeErrNoInterface);
  if (comFailed(base->open(m_manager, m_definedValuesFile))) return 0;
  if (comFailed(base->QueryInterface(IID_IIDList, reinterpret_cast<void**>(&m_definedValues)))) {
    return uerNoError(kdbeErrNoInterface);
  }
  return 1;
}

int CStringIndex::dropDefinedValues() {
  CInterfacePtr<ILFileBase> base;
  m_heldDefined.clear();
  if (!m_definedValues) return 1;
  if (comFailed(m_definedValues->QueryInterface(IID_ILFileBase, reinterpret_cast<void**>(&base)))) {
    return uerNoError(kdbeErrNoInterface);
  }
  const int removed = !comFailed(base->remove());
  m_definedValues = nullptr;
  return removed;
}

int CStringIndex::onRemove() {
  dropHeldWords();
  return dropDefinedValues();
}

int CStringIndex::removeOnRelease() {
  m_removeOnRelease = 1;
  return 1;
}

int CStringIndex::getSize(u64* bytes) {
  unsigned pages = 0;
  *bytes = 0;
  if (m_logicalFile && !comFailed(m_logicalFile->getSize(&pages))) *bytes = u64(pages) * u64(m_pageSize);
  return 1;
}

// ---- Keys

u32 CStringIndex::keyOf(const CXString& text, unsigned char* key, int emptyHasOwnKey) const {
  u32 count = 0;
  const u16* units = unitsOf(text, &count);
  if (count == 0) {
    if (!emptyHasOwnKey) return 0;
    std::memset(key, 0xFF, kKeyBytes);
    return kKeyBytes;
  }
  return mapIsoStrToKey(units, count, key, kKeyBytes);
}

int CStringIndex::getKey(int position, CXString* key) {
  tBTreeEntry entry;
  if (!requireTree() || !addHeldWords() || !dbtGetIndEntry(&m_tree, position, &entry)) return 0;
  mapKeyToIsoStr(entry.key, entry.keyLength, key);
  return 1;
}

int CStringIndex::compareKeys(const CXString& a, const CXString& b, signed char* result) {
  unsigned char keyA[kKeyBytes], keyB[kKeyBytes];
  const u32 lengthA = keyOf(a, keyA, 0), lengthB = keyOf(b, keyB, 0);
  const int order = std::memcmp(keyA, keyB, std::min(lengthA, lengthB));
  if (order != 0) {
    *result = order < 0 ? -1 : 1;
  } else {
    *result = lengthA < lengthB ? -1 : lengthA > lengthB ? 1 : 0;
  }
  return 1;
}

int CStringIndex::getLanguage(u32* language) {
  *language = m_language;
  return 1;
}

int CStringIndex::checkConsistency() { return m_removed ? uerNoError(kdbeErrLogicalFileRemoved) : 1; }

// ---- Entries

int CStringIndex::requireTree() {
  if (m_removed) return uerNoError(kdbeErrLogicalFileRemoved);
  return m_tree.logicalFile ? 1 : uerNoError(kdbeErrNoLogicalFile);
}

template <class Operation>
int CStringIndex::locked(Operation operation) {
  if (!requireTree()) return 0;
  CCthLockGuard<CCommonSimpleLock> guard(m_lock);
  return guard.locked() && addHeldWords() && operation();
}

int CStringIndex::getCount(int* count) {
  return locked([&] {
    *count = int(dbtGetEntryCount(&m_tree));
    return 1;
  });
}

int CStringIndex::findGreaterEqual(const CXString& text, int* exact, int* position, tBTreeEntry* entry) {
  return locked([&] {
    unsigned char key[kKeyBytes];
    return dbtFindGreaterEqual(&m_tree, key, keyOf(text, key, 0), exact, position, entry);
  });
}

int CStringIndex::findLessEqual(const CXString& text, int* exact, int* position, tBTreeEntry* entry) {
  return locked([&] {
    unsigned char key[kKeyBytes];
    return dbtFindLessEqual(&m_tree, key, keyOf(text, key, 0), exact, position, entry);
  });
}

int CStringIndex::findEntry(const CXString& text, int recordID, int* position) {
  return locked([&] {
    unsigned char key[kKeyBytes];
    return dbtFindBTreeEntry(&m_tree, key, keyOf(text, key, 1), recordID, position);
  });
}

int CStringIndex::getRecordIDsUnordered(std::vector<int>* ids, int* complete) {
  return locked([&] { return dbtGetValuesInPageOrder(&m_tree, ids, complete); });
}

int CStringIndex::findEqualRun(const CXString& text, int* first, int* last, int* lastID) {
  return locked([&] {
    unsigned char key[kKeyBytes];
    tBTreeEntry entry;
    if (!dbtFindEqualRun(&m_tree, key, keyOf(text, key, 0), first, last, &entry)) return 0;
    if (*last >= *first) *lastID = entry.value;
    return 1;
  });
}

int CStringIndex::getValues(int first, int* count, int* recordIDs) {
  return locked([&] { return dbtGetBTreeValues(&m_tree, first, count, recordIDs); });
}

int CStringIndex::addEntry(const CXString& text, int recordID, int* existed, int* position) {
  if (!existed && !position) {
    if (!requireTree()) return 0;
    CCthLockGuard<CCommonSimpleLock> guard(m_lock);
    unsigned char key[kKeyBytes];
    return guard.locked() && holdWord(key, keyOf(text, key, 1), recordID);
  }
  return locked([&] {
    unsigned char key[kKeyBytes];
    return dbtAddBTreeEntry(&m_tree, key, keyOf(text, key, 1), recordID, existed, position);
  });
}

int CStringIndex::deleteEntry(const CXString& text, int recordID, int* found, int* position) {
  return locked([&] {
    unsigned char key[kKeyBytes];
    return dbtDeleteBTreeEntry(&m_tree, key, keyOf(text, key, 1), recordID, found, position);
  });
}

template <class Operation>
int CStringIndex::lockedForAdding(Operation operation) {
  if (!requireTree()) return 0;
  CCthLockGuard<CCommonSimpleLock> guard(m_lock);
  return guard.locked() && operation();
}

int CStringIndex::changeEntry(const unsigned char* key, u32 length, int recordID, int add) {
  return add ? dbtAddBTreeEntry(&m_tree, key, length, recordID, nullptr, nullptr)
             : dbtDeleteBTreeEntry(&m_tree, key, length, recordID, nullptr, nullptr);
}

int CStringIndex::holdOrDelete(const unsigned char* key, u32 length, int recordID, int add) {
  return add ? holdWord(key, length, recordID) : changeEntry(key, length, recordID, 0);
}

// ---- Substrings

int CStringIndex::changeSubstrings(const CXString& text, int recordID, int catalogVersion, int add) {
  u32 count = 0;
  const u16* units = unitsOf(text, &count);
  if (count == 0) return 1;
  const u64 size =
      count > kSubstringCharacters && catalogVersion >= kFirstWholeSubstringVersion ? u64(count) * 2 : kKeyBytes;
  std::unique_ptr<unsigned char[]> key(new (std::nothrow) unsigned char[size]);
  if (!key) return uerNoError(kdbeErrOutOfMemory);
  const u32 length = mapIsoStrToKey(units, count, key.get(), u32(size));
  if (add && heldByFile()) return holdSuffixes(key.get(), length, recordID);
  for (u32 start = 0; start + 2 <= length; start += 2) {
    if (!changeEntry(key.get() + start, length - start, recordID, add)) return 0;
  }
  return 1;
}

int CStringIndex::addEntryAsSubstrings(const CXString& text, int recordID, int catalogVersion) {
  return lockedForAdding([&] { return changeSubstrings(text, recordID, catalogVersion, 1); });
}

int CStringIndex::deleteEntryAsSubstrings(const CXString& text, int recordID, int catalogVersion) {
  return locked([&] {
    return text.length() > kLongestPieceWiseDelete ? removeAllOf(recordID)
                                                   : changeSubstrings(text, recordID, catalogVersion, 0);
  });
}

// ---- Words

template <class Visit>
int CStringIndex::eachDistinctWord(const CXString& text, Visit visit) {
  u32 count = 0, position = 0, start = 0, length = 0;
  const u16* units = unitsOf(text, &count);
  CWordList words(count);
  while (getNextWord(units, count, &position, &start, &length)) {
    int isNew = 0;
    if (!words.addWord(units + start, length, &isNew)) return 0;
    if (isNew && !visit(units + start, length)) return 0;
  }
  return 1;
}

int CStringIndex::addEntryAsWords(const CXString& text, int recordID) {
  return lockedForAdding([&] {
    return eachDistinctWord(text, [&](const u16* word, u32 length) {
      unsigned char key[kKeyBytes];
      return holdWord(key, mapIsoStrToKey(word, length, key, kKeyBytes), recordID);
    });
  });
}

int CStringIndex::heldByFile() {
  if (!m_heldByFile) m_heldByFile = holdUntilWriterUnlock(m_manager, this);
  return m_heldByFile;
}

int CStringIndex::holdWord(const unsigned char* key, u32 length, int recordID) {
  if (!heldByFile()) return changeEntry(key, length, recordID, 1);
  try {
    // The tree keeps a key's first bytes only.
    m_held.holdWord(key, std::min<u32>(length, kBTreeMaxKeyLength), u32(recordID));
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  return !m_held.full() || addHeldWords();
}

int CStringIndex::holdSuffixes(const unsigned char* key, u32 length, int recordID) {
  u32 start = 0;
  // The suffixes that do not fit go in after the held entries are added.
  while (start + 2 <= length) {
    if (m_held.full() && !addHeldWords()) return 0;
    try {
      start = m_held.holdSuffixes(key, length, start, u32(recordID));
    } catch (const std::bad_alloc&) {
      return uerNoError(kdbeErrOutOfMemory);
    }
  }
  return !m_held.full() || addHeldWords();
}

int CStringIndex::addHeldWords() {
  if (!m_held.size()) return 1;
  std::vector<tKVStr> sorted;
  try {
    sorted = m_held.takeSorted();
  } catch (const std::bad_alloc&) {
    dropHeldWords();
    return uerNoError(kdbeErrOutOfMemory);
  }
  return dbtAddAscendingEntries(&m_tree, sorted.data(), sorted.size());
}

void CStringIndex::dropHeldWords() { m_held.clear(); }

int CStringIndex::writeHeldBack() {
  m_heldByFile = 0;
  if (m_removed) {
    dropHeldWords();
    m_heldDefined.clear();
    return 1;
  }
  CCthLockGuard<CCommonSimpleLock> guard(m_lock);
  return guard.locked() && addHeldWords() && addHeldDefined();
}

int CStringIndex::deleteEntryAsWords(const CXString& text, int recordID) {
  return locked([&] {
    if (text.length() > kLongestPieceWiseDelete) return removeAllOf(recordID);
    // A word missing from the index means the entries of the record no
    // longer follow its text: remove them all.
    int missing = 0;
    const int walked = eachDistinctWord(text, [&](const u16* word, u32 length) {
      unsigned char key[kKeyBytes];
      int found = 0;
      const u32 keyLength = mapIsoStrToKey(word, length, key, kKeyBytes);
      if (!dbtDeleteBTreeEntry(&m_tree, key, keyLength, recordID, &found, nullptr)) return 0;
      missing = !found;
      return found;
    });
    return missing ? removeAllOf(recordID) : walked;
  });
}

int CStringIndex::changeWordSubstrings(const CXString& text, int recordID, int add) {
  u32 count = 0, position = 0, start = 0, length = 0;
  const u16* units = unitsOf(text, &count);
  CWordList suffixes(count);
  while (getNextWord(units, count, &position, &start, &length)) {
    unsigned char key[kKeyBytes];
    const u32 keyLength = mapIsoStrToKey(units + start, length, key, kKeyBytes);
    for (u32 skip = 0; 2 * skip < keyLength; ++skip) {
      int isNew = 0;
      if (!suffixes.addWord(units + start + skip, length - skip, &isNew)) return 0;
      if (isNew && !holdOrDelete(key + 2 * skip, keyLength - 2 * skip, recordID, add)) return 0;
    }
  }
  return 1;
}

int CStringIndex::addEntryAsWordSubstrings(const CXString& text, int recordID) {
  return lockedForAdding([&] { return changeWordSubstrings(text, recordID, 1); });
}

int CStringIndex::deleteEntryAsWordSubstrings(const CXString& text, int recordID) {
  return locked([&] {
    return text.length() > kLongestPieceWiseDelete ? removeAllOf(recordID) : changeWordSubstrings(text, recordID, 0);
  });
}

// ---- Bulk operations

int CStringIndex::deleteWhere(const CStdSet<int>& recordIDs, int inSet) {
  CStdVector<int> positions;
  if (!dbtGetEntryIndices(&m_tree, recordIDs, inSet, &positions)) return 0;
  for (unsigned i = positions.size(); i-- > 0;) {
    int position = 0;
    if (!positions.get(i, &position) || !dbtDeleteIndEntry(&m_tree, position)) return 0;
  }
  return 1;
}

int CStringIndex::removeAllOf(int recordID) {
  CStdSet<int> one;
  return one.add(recordID) && deleteWhere(one, 1);
}

int CStringIndex::removeAll(const CStdSet<int>& recordIDs) {
  return locked([&] { return deleteWhere(recordIDs, 1); });
}

int CStringIndex::retainAll(IIDList* ids) {
  return locked([&] {
    CStdSet<int> kept;
    return readAllIDs(ids, &kept) && deleteWhere(kept, 0);
  });
}

int CStringIndex::appendEntries(const tBTreeEntry* entries, int stride, int count) {
  return locked([&] { return dbtAppendEntries(&m_tree, entries, stride, count); });
}

int CStringIndex::partialCopy(IIDList* ids, IStringIndex* target) {
  return locked([&] { return dbtPartialCopy(&m_tree, ids, target); });
}

int CStringIndex::enumerate(int first, tBTreeEntryProc proc, void* context) {
  return locked([&] {
    const int count = int(dbtGetEntryCount(&m_tree));
    return dbtEnumerateEntries(&m_tree, first, first < count ? count - first : 0, proc, context);
  });
}

int CStringIndex::iterator(IIndexIterator** result) {
  return locked([&] { return CBTreeIndexIterator::make(this, &m_tree, decodeStringKey, 0, result); });
}

// ---- The page copy

int CStringIndex::copyFrom(IStringIndex* source) {
  CInterfacePtr<ILogicalFile> sourceFile;
  CInterfacePtr<ILogicalFileMgr> sourceManager;
  u32 language = 0;
  unsigned sourceVersion = 0, minor = 0;
  int sourceSwapped = 0;
  // The source's words held back go into its pages, read below; this
  // index's own give way to the copy.
  int sourceCount = 0;
  if (!requireTree() || comFailed(source->getCount(&sourceCount)) || !dropDefinedValues()) return 0;
  dropHeldWords();
  m_definedValuesFile = -1;
  if (comFailed(source->getLanguage(&language))) return 0;
  if (language != m_language) {
    m_language = language;
    if (!loadSortMap()) return 0;
  }
  if (comFailed(source->getLogicalFile(&sourceFile)) || !sourceFile ||
      comFailed(sourceFile->haveByteSwapping(&sourceSwapped)) ||
      comFailed(sourceFile->getLogicalFileManager(&sourceManager)) || !sourceManager ||
      comFailed(sourceManager->getDBVersion(&sourceVersion, &minor))) {
    return 0;
  }
  return copyPages(sourceFile, sourceSwapped, sourceVersion) && initialRead();
}

int CStringIndex::copyPages(ILogicalFile* source, int sourceSwapped, unsigned sourceVersion) {
  unsigned pages = 0;
  if (comFailed(source->getSize(&pages)) || comFailed(m_logicalFile->setSize(pages))) return 0;
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kCopyPageBytes]);
  if (!buffer) return uerNoError(kdbeErrOutOfMemory);
  const bool convert = (sourceVersion >= kFirstNodeNumberVersion) != (m_version >= kFirstNodeNumberVersion);
  const int size = int(std::min<unsigned>(kCopyPageBytes, unsigned(m_pageSize)));
  for (unsigned i = 0; i < pages; ++i) {
    CCachePage* from = nullptr;
    if (comFailed(source->getPage(i, kPageAccessRead, &from))) return 0;
    const int read = from->getData_diskByteOrder(buffer.get());
    from->Release();
    CPinnedPage to;
    if (!read || !to.take(m_logicalFile, i, kPageAccessNew)) return 0;
    if (sourceSwapped && !dbtSwapPage(&m_tree, buffer.get(), size, int(i), kSwapDiskToHost)) return 0;
    if (convert && !dbtConvertPageFromDifferentFileSize(&m_tree, buffer.get(), size, int(i))) return 0;
    if (m_swapped && !dbtSwapPage(&m_tree, buffer.get(), size, int(i), kSwapHostToDisk)) return 0;
    std::memcpy(to.data(), buffer.get(), size_t(size));
  }
  return 1;
}

// ---- The defined-values list

int CStringIndex::valueDefined(int recordID) {
  if (!m_definedValues) return 1;
  CCthLockGuard<CCommonSimpleLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (!holdsDefinedValuesAlone() || !heldByFile()) {
    return addHeldDefined() && !comFailed(m_definedValues->addID(recordID, nullptr, nullptr));
  }
  m_heldDefined.push_back(recordID);
  return m_heldDefined.size() < CStringIndexHeldEntries::kMostHeld || addHeldDefined();
}

int CStringIndex::holdsDefinedValuesAlone() const {
  m_definedValues->AddRef();
  return m_definedValues->Release() == 1;
}

int CStringIndex::addHeldDefined() {
  if (m_heldDefined.empty()) return 1;
  CInterfacePtr<IIDListExtension> buffers;
  const bool ascending = std::adjacent_find(m_heldDefined.begin(), m_heldDefined.end(),
                                            [](int a, int b) { return a >= b; }) == m_heldDefined.end();
  const int added =
      comFailed(m_definedValues->QueryInterface(IID_IIDListExtension, reinterpret_cast<void**>(&buffers)))
          ? uerNoError(kdbeErrNoInterface)
          : !comFailed(buffers->mergeBuffer(m_heldDefined.data(), int(m_heldDefined.size()),
                                            ascending ? kIDBufferSorted : kIDBufferUnsorted));
  m_heldDefined.clear();
  return added;
}

int CStringIndex::valueUndefined(int recordID) {
  if (!m_definedValues) return 1;
  CCthLockGuard<CCommonSimpleLock> guard(m_lock);
  return guard.locked() && addHeldDefined() && !comFailed(m_definedValues->removeID(recordID, nullptr, nullptr));
}

int CStringIndex::getDefinedValues(IIDList** list, int* has) {
  {
    CCthLockGuard<CCommonSimpleLock> guard(m_lock);
    if (!guard.locked() || !addHeldDefined()) return 0;
  }
  *list = m_definedValues;
  if (*list) (*list)->AddRef();
  *has = *list ? 1 : 0;
  return 1;
}
