// The index files of a record table (TableIndexFiles.h). Relies on the
// index classes of the engine, the file ID list for have-value files
// (FileIDList.h), the master table through IMasterTable, the custom
// indexers (CustomIndexer.h) and the system log (oslSystemLog.h).

#include "schema/TableIndexFiles.h"

#include <algorithm>
#include <new>
#include <string>

#include "common/AdoptInterface.h"
#include "common/ResultFlags.h"
#include "indexes/BTreeIntegerIndex.h"
#include "indexes/BTreeLongIntegerIndex.h"
#include "COrvanCOM.h"
#include "CPackUtils.h"
#include "tables/CustomIndexer.h"
#include "common/EngineEvents.h"
#include "indexes/FileIDList.h"
#include "FourCharCode.h"
#include "IDatabase.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"
#include "indexes/IntegerIndex.h"
#include "indexes/LongIntegerIndex.h"
#include "ModuleIdentity.h"
#include "indexes/RealIndex.h"
#include "indexes/StringIndex.h"
#include "common/VlDBEngineErrors.h"
#include "ommMemory.h"
#include "oslSystemLog.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

constexpr unsigned kFirstBTreeVersion = 12;
constexpr unsigned kSortKind = 1;
constexpr unsigned kContainKind = 2;
constexpr unsigned kWordKind = 4;
constexpr unsigned kNoWordBreakBit = 8;
constexpr unsigned kContainWithoutBreaksKind = 10;
constexpr unsigned kCustomKindStep = 1024;
constexpr unsigned kCustomBit = 0x400;
constexpr unsigned kCategoriesField = 0xFFFFFFFF;
constexpr u32 kTextType = 0;
constexpr u32 kValueInterpretationKey = "fVlI"_4cc;
constexpr int kEventDamagedIndex = 286;

bool isIntegerType(tSortIndexType type) { return type == kSortIndexUnsigned32 || type == kSortIndexSigned32; }
bool isLongType(tSortIndexType type) { return type == kSortIndexUnsigned64 || type == kSortIndexSigned64; }
bool isCustomKind(unsigned kind) { return kind >= kCustomKindStep && kind % kCustomKindStep == 0; }
// The content kind that `flags` ask for, 0 for none: bit 8 with bit 2
// turns the content index into the one without word breaks.
unsigned contentKindOf(unsigned flags) {
  constexpr unsigned kBoth = kContainKind | kNoWordBreakBit;
  if ((flags & kBoth) == kBoth) return kContainWithoutBreaksKind;
  return flags & kContainKind;
}

const char* kindName(unsigned kind) {
  switch (kind) {
    case kSortKind:
      return "Sort Index";
    case kContainKind:
      return "Contain Index";
    case kContainWithoutBreaksKind:
      return "Contain Index (no word break)";
    case kWordKind:
      return "Word Index";
    case kCustomKindStep:
      return "Custom Index";
    default:
      return "Unknown Index";
  }
}

std::string quoted(const CXString& text) {
  CXString copy(text);
  return std::string("\"") + copy.getCharBuf() + "\"";
}

}  // namespace

// ---- CIndexFile

CIndexFile::CIndexFile(IMasterTable* master, const CXString& table, ILogicalFileMgr* files, unsigned field,
                       unsigned kind)
    : m_files(files), m_master(master), m_table(table), m_field(field), m_kind(kind), m_fieldGUID(NULL_GUID) {}

CIndexFile::~CIndexFile() = default;

int CIndexFile::createIndexFile(IMasterTable* master, const CXString& table, ILogicalFileMgr* files, unsigned field,
                                unsigned kind, CIndexFile** out) {
  *out = new (std::nothrow) CIndexFile(master, table, files, field, kind);
  return *out ? 1 : uerNoError(kdbeErrOutOfMemory);
}

u32 CIndexFile::AddRef() { return ++m_references; }

u32 CIndexFile::Release() {
  const u32 left = --m_references;
  if (left == 0) delete this;
  return left;
}

int CIndexFile::readVersionAndGUID() {
  _GUID guid = NULL_GUID;
  int has = 0;
  if (!ok(m_files->getDBVersion(&m_version, nullptr)) || !ok(m_master->getGlobalID(m_table, m_field, &guid, &has))) {
    return 0;
  }
  m_fieldGUID = has ? guid : NULL_GUID;
  return 1;
}

bool CIndexFile::hasObject() const {
  switch (m_type) {
    case kSortIndexUnsigned32:
    case kSortIndexSigned32:
      return m_integerIndex;
    case kSortIndexString:
      return m_stringIndex;
    case kSortIndexReal:
      return m_realIndex;
    case kSortIndexUnsigned64:
    case kSortIndexSigned64:
      return m_longIntegerIndex;
    default:
      return false;
  }
}

void CIndexFile::dropObject() {
  m_integerIndex = nullptr;
  m_longIntegerIndex = nullptr;
  m_stringIndex = nullptr;
  m_realIndex = nullptr;
}

template <class Call>
int CIndexFile::withObject(Call&& call) {
  if (m_integerIndex) return call(m_integerIndex.operator->());
  if (m_longIntegerIndex) return call(m_longIntegerIndex.operator->());
  if (m_stringIndex) return call(m_stringIndex.operator->());
  if (m_realIndex) return call(m_realIndex.operator->());
  return uerNoError(kdbeErrOutOfRange);
}

int CIndexFile::makeObject(unsigned language, int haveValueFile) {
  const bool btree = m_version >= kFirstBTreeVersion;
  switch (m_type) {
    case kSortIndexUnsigned32:
    case kSortIndexSigned32:
      return (btree ? adopt(new (std::nothrow) CBTreeIntegerIndex, IID_IIntegerIndex, &m_integerIndex)
                    : adopt(new (std::nothrow) CIntegerIndex, IID_IIntegerIndex, &m_integerIndex)) &&
             setCompareMode();
    case kSortIndexUnsigned64:
    case kSortIndexSigned64:
      return (btree ? adopt(new (std::nothrow) CBTreeLongIntegerIndex, IID_ILongIntegerIndex, &m_longIntegerIndex)
                    : adopt(new (std::nothrow) CLongIntegerIndex, IID_ILongIntegerIndex, &m_longIntegerIndex)) &&
             setCompareMode();
    case kSortIndexReal:
      return adopt(new (std::nothrow) CRealIndex, IID_IRealIndex, &m_realIndex);
    case kSortIndexString:
      return adopt(haveValueFile >= 0 ? new (std::nothrow) CStringIndex(language, haveValueFile)
                                      : new (std::nothrow) CStringIndex(language),
                   IID_IStringIndex, &m_stringIndex);
    default:
      return 1;
  }
}

int CIndexFile::setCompareMode() {
  if (m_integerIndex) return ok(m_integerIndex->setCompareUnsigned(m_type == kSortIndexUnsigned32));
  if (m_longIntegerIndex) return ok(m_longIntegerIndex->setCompareUnsigned(m_type == kSortIndexUnsigned64));
  return 1;
}

int CIndexFile::setIndexType(tSortIndexType type) {
  m_type = type;
  return setCompareMode();
}

int CIndexFile::open() {
  if (!readVersionAndGUID()) return 0;
  if (hasObject() || m_type == kSortIndexNone || m_type > kSortIndexSigned64) return 1;
  unsigned language = 0;
  int haveValueFile = -1, found = 0;
  if (m_type == kSortIndexString) {
    if (!ok(m_master->getHaveValueFile(m_table, m_field, m_kind, &haveValueFile, &found))) return 0;
    if (!found) haveValueFile = -1;
    m_haveValueFile = haveValueFile;
    if (isSortKind()) language = m_kind >> 16;
  }
  if (makeObject(language, haveValueFile) &&
      withObject([&](auto* index) { return ok(index->open(m_files, m_logicalFile)); })) {
    return 1;
  }
  dropObject();
  return 0;
}

int CIndexFile::create(int withEntry) {
  if (!readVersionAndGUID()) return 0;
  if (m_type == kSortIndexNone || m_type > kSortIndexSigned64) return 1;
  if (m_type == kSortIndexString && !isSortKind()) return createWithHaveValueFile(withEntry);
  int made = -1;
  if (!makeObject(m_type == kSortIndexString ? m_kind >> 16 : 0, -1) ||
      !withObject([&](auto* index) { return ok(index->create(m_files, &made)); })) {
    dropObject();
    return 0;
  }
  const bool sortText = m_type == kSortIndexString;
  if (withEntry && !(sortText ? ok(m_master->setSortIndexFile(m_table, m_field, m_kind >> 16, made))
                              : ok(m_master->setSimpleIndexFile(m_table, m_field, m_kind, made)))) {
    withObject([&](auto* index) { return ok(index->remove()); });
    dropObject();
    return 0;
  }
  m_logicalFile = made;
  return 1;
}

int CIndexFile::createWithHaveValueFile(int withEntry) {
  CInterfacePtr<ILFileBase> list;
  int haveValueFile = -1, made = -1;
  if (!adopt(new (std::nothrow) CFileIDList, IID_ILFileBase, &list) || !ok(list->create(m_files, &haveValueFile))) {
    return 0;
  }
  const int recorded = !withEntry || ok(m_master->setHaveValueFile(m_table, m_field, m_kind, haveValueFile));
  const int created = recorded && makeObject(0, haveValueFile) && ok(m_stringIndex->create(m_files, &made));
  if (created && (!withEntry || ok(m_master->setSimpleIndexFile(m_table, m_field, m_kind, made)))) {
    m_logicalFile = made;
    m_haveValueFile = haveValueFile;
    return 1;
  }
  if (created) m_stringIndex->remove();
  dropObject();
  list->remove();
  return 0;
}

int CIndexFile::load(int noCreate) {
  if (m_logicalFile < 0) return noCreate ? 1 : create(1);
  return open();
}

int CIndexFile::remove(int withEntry) {
  int done = 1;
  if (m_logicalFile >= 0) {
    done = open();
    if (done && hasObject()) done = withObject([&](auto* index) { return ok(index->remove()); });
    int removed = 0;
    if (done && withEntry) done = ok(m_master->removeSimpleIndexFile(m_table, m_field, m_kind, &removed));
  }
  dropObject();
  m_logicalFile = -1;
  m_haveValueFile = -1;
  m_type = kSortIndexNone;
  return done;
}

int CIndexFile::updateMasterTable() {
  if (m_logicalFile < 0) return 1;
  // Only text sort indexes are kept by language; the categories field's
  // integer sort index is a simple index file like any other.
  const int recorded = m_type == kSortIndexString && isSortKind()
                           ? ok(m_master->setSortIndexFile(m_table, m_field, m_kind >> 16, m_logicalFile))
                           : ok(m_master->setSimpleIndexFile(m_table, m_field, m_kind, m_logicalFile));
  return recorded && (m_haveValueFile < 0 || ok(m_master->setHaveValueFile(m_table, m_field, m_kind, m_haveValueFile)));
}

int CIndexFile::resetIndex() {
  return open() && withObject([&](auto* index) { return ok(index->resetFile()); });
}

namespace {

template <class Interface>
int handOut(const CInterfacePtr<Interface>& object, bool matches, Interface** out) {
  if (!matches || !object) return uerNoError(kdbeErrOutOfRange);
  object->AddRef();
  *out = object;
  return 1;
}

}  // namespace

int CIndexFile::getIntegerIndex(IIntegerIndex** index) { return handOut(m_integerIndex, isIntegerType(m_type), index); }

int CIndexFile::getLongIntegerIndex(ILongIntegerIndex** index) {
  return handOut(m_longIntegerIndex, isLongType(m_type), index);
}

int CIndexFile::getStringIndex(IStringIndex** index) {
  return handOut(m_stringIndex, m_type == kSortIndexString, index);
}

int CIndexFile::getRealIndex(IRealIndex** index) { return handOut(m_realIndex, m_type == kSortIndexReal, index); }

// ---- CTempIndex

CTempIndex::CTempIndex(ILogicalFileMgr* files, IMasterTable* master, const CXString& table)
    : m_table(table), m_fileManager(files), m_master(master) {}

CTempIndex::~CTempIndex() {
  tIndexFileMap::CIterator it;
  unsigned long long key = 0;
  CIndexFile* file = nullptr;
  if (m_files.iterator(&it)) {
    while (it.next(&key, &file)) {
      file->remove(0);
      file->Release();
    }
  }
}

// ---- CTableIndexFiles

CTableIndexFiles::CTableIndexFiles(IMasterTable* master, const CXString& table, ILogicalFileMgr* files)
    : m_master(master), m_table(table), m_fileManager(files) {
  m_fileManager->getDBVersion(&m_version, nullptr);
}

CTableIndexFiles::~CTableIndexFiles() = default;

template <class Visit>
int CTableIndexFiles::forEachFile(Visit&& visit) {
  return forEachFileOf(m_files, std::forward<Visit>(visit));
}

int CTableIndexFiles::load(int* changed) {
  int corrected = 0;
  const int loaded = removeObsoleteIndexFiles() && addMissingIndexFiles(&corrected);
  if (changed) *changed = corrected;
  return loaded;
}

int CTableIndexFiles::sortLanguages(unsigned field, std::vector<unsigned>* languages) {
  unsigned** handle = nullptr;
  if (!ok(m_master->getSortIndexLanguages(m_table, field, &handle))) return 0;
  const unsigned count = handle ? ommGetHdlSize(reinterpret_cast<unsigned char**>(handle)) / sizeof(unsigned) : 0;
  int copied = 1;
  try {
    languages->assign(handle ? *handle : nullptr, handle ? *handle + count : nullptr);
  } catch (const std::bad_alloc&) {
    copied = uerNoError(kdbeErrOutOfMemory);
  }
  if (handle) ommDisposeHdl(reinterpret_cast<unsigned char**>(handle));
  return copied;
}

int CTableIndexFiles::isTextField(unsigned field, bool* text) {
  *text = false;
  if (field == kCategoriesField) return 1;
  tFieldType type;
  if (!ok(m_master->getField(m_table, field, nullptr, &type))) return 0;
  *text = type.type == kTextType;
  return 1;
}

int CTableIndexFiles::removeObsoleteIndexFiles() {
  return forEachFile([&](unsigned long long key, CIndexFile* file) -> int {
    const unsigned field = file->getFieldID();
    const unsigned kind = file->getIndexKind();
    unsigned flags = 0;
    if (!ok(m_master->getSimpleIndexing(m_table, field, &flags))) return 0;
    const unsigned bits = isCustomKind(kind) ? kCustomBit : kind & 0xFFFF;
    bool keep = (bits & flags) == bits;
    const unsigned language = kind >> 16;
    if (keep && language != 0 && !isCustomKind(kind)) {
      std::vector<unsigned> languages;
      if (!sortLanguages(field, &languages)) return 0;
      keep = std::find(languages.begin(), languages.end(), language) != languages.end();
    }
    if (keep) return 1;
    file->remove(1);
    return m_files.remove(key, nullptr);
  });
}

int CTableIndexFiles::takeLogicalFile(int file, int found, CIndexFile* indexFile) {
  int isFree = 0;
  if (!found) return 1;
  if (!ok(m_fileManager->isLFileFree(file, &isFree))) return 0;
  // A free logical file is a stale entry: it never serves the index.
  if (!isFree) indexFile->setLogicalFileNumber(file);
  return 1;
}

int CTableIndexFiles::loadIndexFile(tIndexFileMap& map, unsigned field, unsigned kind, tSortIndexType type) {
  CIndexFile* made = nullptr;
  if (!CIndexFile::createIndexFile(m_master, m_table, m_fileManager, field, kind, &made)) return 0;
  int file = -1, found = 0;
  const int loaded =
      made->setIndexType(type) && ok(m_master->getSimpleIndexFile(m_table, field, kind, &file, &found)) &&
      takeLogicalFile(file, found, made) && (!m_filesOpen || made->load(0)) && map.put(indexFileKey(field, kind), made);
  made->Release();
  return loaded;
}

int CTableIndexFiles::loadSortIndexFile(tIndexFileMap& map, unsigned field, unsigned language) {
  const unsigned kind = (language << 16) | kSortKind;
  CIndexFile* made = nullptr;
  if (!CIndexFile::createIndexFile(m_master, m_table, m_fileManager, field, kind, &made)) return 0;
  made->setLanguage(language);
  int file = -1, found = 0;
  const int loaded =
      made->setIndexType(kSortIndexString) && ok(m_master->getSortIndexFile(m_table, field, language, &file, &found)) &&
      takeLogicalFile(file, found, made) && (!m_filesOpen || made->load(0)) && map.put(indexFileKey(field, kind), made);
  made->Release();
  return loaded;
}

int CTableIndexFiles::loadKind(tIndexFileMap& map, unsigned field, unsigned kind, unsigned* flags, unsigned clearBits,
                               bool temporary, bool* corrected) {
  tSortIndexType type = kSortIndexNone;
  if (m_files.contains(indexFileKey(field, kind))) return 1;
  if (!ok(m_master->getIndexType(m_table, field, kind, &type))) return 0;
  if (type != kSortIndexNone) return loadIndexFile(map, field, kind, type);
  if (temporary) return 1;
  *flags &= ~clearBits;
  *corrected = true;
  return ok(m_master->setSimpleIndexing(m_table, field, *flags));
}

int CTableIndexFiles::loadCustomKinds(tIndexFileMap& map, unsigned field, bool onlyMissing) {
  _GUID guid = NULL_GUID;
  int has = 0;
  unsigned count = 0;
  const tSortIndexType* types = nullptr;
  if (!ok(m_master->getGlobalID(m_table, field, &guid, &has))) return 0;
  if (!has || !CCustomIndexerFactory::getIndexerInfo(guid, &count, &types)) return 1;
  for (unsigned j = 0; j < count; ++j) {
    const unsigned kind = kCustomKindStep * (j + 1);
    if (onlyMissing && m_files.contains(indexFileKey(field, kind))) continue;
    if (!loadIndexFile(map, field, kind, types[j])) return 0;
  }
  return 1;
}

int CTableIndexFiles::loadKinds(tIndexFileMap& map, unsigned field, unsigned flags, bool temporary, bool* corrected) {
  bool text = false;
  if (!isTextField(field, &text)) return 0;
  if (flags & kSortKind) {
    if (!loadKind(map, field, kSortKind, &flags, kSortKind, temporary, corrected)) return 0;
    if (text) {
      std::vector<unsigned> languages;
      if (!sortLanguages(field, &languages)) return 0;
      for (const unsigned language : languages) {
        if (m_files.contains(indexFileKey(field, (language << 16) | kSortKind))) continue;
        if (!loadSortIndexFile(map, field, language)) return 0;
      }
    }
  }
  const unsigned content = contentKindOf(flags);
  // The content kind is also the bits that a correction clears.
  if (content && !loadKind(map, field, content, &flags, content, temporary, corrected)) return 0;
  if ((flags & kWordKind) && !loadKind(map, field, kWordKind, &flags, kWordKind, temporary, corrected)) return 0;
  return !(flags & kCustomBit) || loadCustomKinds(map, field, temporary);
}

int CTableIndexFiles::checkIndexing(unsigned field, unsigned flags) {
  for (const unsigned kind : {flags & kSortKind, contentKindOf(flags), flags & kWordKind}) {
    tSortIndexType type = kSortIndexNone;
    if (kind && !ok(m_master->getIndexType(m_table, field, kind, &type))) return 0;
  }
  return 1;
}

int CTableIndexFiles::addMissingIndexFiles(int* changed) {
  int count = 0;
  *changed = 0;
  if (!ok(m_master->countSimpleIndices(m_table, &count))) return 0;
  for (int i = 0; i < count; ++i) {
    unsigned field = 0, flags = 0;
    bool corrected = false;
    if (!ok(m_master->getIndSimpleIndex(m_table, i, &field, &flags)) ||
        !loadKinds(m_files, field, flags, false, &corrected)) {
      return 0;
    }
    if (corrected) {
      // The rewritten definition moved to the end of the list (or left it):
      // the next one now stands at i, and the rewritten one is done.
      *changed = 1;
      --i;
      --count;
    }
  }
  return 1;
}

int CTableIndexFiles::openAllFiles(int noCreate) {
  m_filesOpen = forEachFile([&](unsigned long long, CIndexFile* file) { return file->load(noCreate); });
  return m_filesOpen;
}

int CTableIndexFiles::deleteAllFiles() {
  const int removed = forEachFile([&](unsigned long long key, CIndexFile* file) {
    file->remove(1);
    return m_files.remove(key, nullptr);
  });
  m_filesOpen = 0;
  if (!removed) return 0;
  for (;;) {
    int count = 0;
    unsigned field = 0, flags = 0;
    if (!ok(m_master->countSimpleIndices(m_table, &count))) return 0;
    if (count == 0) return 1;
    if (!ok(m_master->getIndSimpleIndex(m_table, 0, &field, &flags))) return 0;
    if (field == kCategoriesField) {
      if (count == 1) return 1;
      if (!ok(m_master->getIndSimpleIndex(m_table, 1, &field, &flags))) return 0;
    }
    if (!ok(m_master->setSimpleIndexing(m_table, field, 0))) return 0;
  }
}

int CTableIndexFiles::resetAllIndices() {
  if (!ok(m_fileManager->getDBVersion(&m_version, nullptr))) return 0;
  return forEachFile([&](unsigned long long, CIndexFile* file) -> int {
    const tSortIndexType type = file->getIndexType();
    if (type == kSortIndexNone || type > kSortIndexSigned64) return 1;
    if (!file->resetIndex()) return 0;
    if (!isIntegerType(type) && !isLongType(type)) return 1;
    tSortIndexType now = kSortIndexNone;
    return ok(m_master->getIndexType(m_table, file->getFieldID(), file->getIndexKind(), &now)) &&
           file->setIndexType(now);
  });
}

int CTableIndexFiles::migrate(CStdPtrVector<CIndexFile*>* toFill) {
  constexpr unsigned kLastUnsignedVersion = 13;
  constexpr unsigned kPrefixContainVersion = 15;
  if (!toFill->clear()) return 0;
  const int migrated = forEachFile([&](unsigned long long, CIndexFile* file) -> int {
    const tSortIndexType type = file->getIndexType();
    if (m_version <= kLastUnsignedVersion && (isIntegerType(type) || isLongType(type))) {
      tSortIndexType now = kSortIndexNone;
      if (!ok(m_master->getIndexType(m_table, file->getFieldID(), file->getIndexKind(), &now))) return 0;
      if (now == type) return 1;
      return file->resetIndex() && file->setIndexType(now) && toFill->add(file);
    }
    if (m_version == kPrefixContainVersion && type == kSortIndexString &&
        file->getIndexKind() == kContainWithoutBreaksKind) {
      return file->resetIndex() && toFill->add(file);
    }
    return 1;
  });
  return migrated && ok(m_fileManager->getDBVersion(&m_version, nullptr));
}

int CTableIndexFiles::getTempIndex(unsigned field, CTempIndex** out) {
  CTempIndex* temp = new (std::nothrow) CTempIndex(m_fileManager, m_master, m_table);
  if (!temp) return uerNoError(kdbeErrOutOfMemory);
  temp->setFieldID(field);
  unsigned flags = 0;
  bool corrected = false;
  if (!ok(m_master->getSimpleIndexing(m_table, field, &flags)) ||
      !loadKinds(temp->files(), field, flags, true, &corrected)) {
    delete temp;
    return 0;
  }
  *out = temp;
  return 1;
}

int CTableIndexFiles::commitTempIndex(CTempIndex* temp) {
  CStdSet<unsigned long long> keys;
  CStdSet<unsigned long long>::CIterator it;
  unsigned long long key = 0;
  if (!temp->files().getKeys(&keys) || !keys.iterator(&it)) return 0;
  while (it.next(&key)) {
    CIndexFile* file = nullptr;
    CIndexFile* old = nullptr;
    if (!temp->files().get(key, &file)) continue;
    int moved = 1;
    if (m_files.get(key, &old)) {
      moved = old->remove(1);
      old->Release();
    }
    moved = moved && m_files.put(key, file) && file->updateMasterTable() && temp->files().remove(key, nullptr);
    file->Release();
    if (!moved) return 0;
  }
  return 1;
}

int CTableIndexFiles::getIndexFile(unsigned field, unsigned kind, CIndexFile** file, int* found) {
  *found = m_files.get(indexFileKey(field, kind), file);
  return 1;
}

namespace {

// The index object of a file of the set through `get`.
template <class Interface, class Get>
int indexOfFile(CTableIndexFiles* set, unsigned field, unsigned kind, Interface** index, int* found, Get get) {
  CIndexFile* file = nullptr;
  if (!set->getIndexFile(field, kind, &file, found) || !*found) return 1;
  const int got = !index || (file->*get)(index);
  file->Release();
  return got;
}

}  // namespace

int CTableIndexFiles::getIntegerIndexFile(unsigned field, unsigned kind, IIntegerIndex** index, int* found) {
  return indexOfFile(this, field, kind, index, found, &CIndexFile::getIntegerIndex);
}

int CTableIndexFiles::getIntegerIndexFile(unsigned field, IIntegerIndex** index, int* found) {
  return getIntegerIndexFile(field, kSortKind, index, found);
}

int CTableIndexFiles::getLongIntegerIndexFile(unsigned field, unsigned kind, ILongIntegerIndex** index, int* found) {
  return indexOfFile(this, field, kind, index, found, &CIndexFile::getLongIntegerIndex);
}

int CTableIndexFiles::getLongIntegerIndexFile(unsigned field, ILongIntegerIndex** index, int* found) {
  return getLongIntegerIndexFile(field, kSortKind, index, found);
}

int CTableIndexFiles::getRealIndexFile(unsigned field, unsigned kind, IRealIndex** index, int* found) {
  return indexOfFile(this, field, kind, index, found, &CIndexFile::getRealIndex);
}

int CTableIndexFiles::getRealIndexFile(unsigned field, IRealIndex** index, int* found) {
  return getRealIndexFile(field, kSortKind, index, found);
}

int CTableIndexFiles::getStringIndexFile(unsigned field, unsigned kind, IStringIndex** index, int* found) {
  return indexOfFile(this, field, kind, index, found, &CIndexFile::getStringIndex);
}

int CTableIndexFiles::getCustomIndexer(tIndexFileMap& files, unsigned field, CCustomIndexer** out) {
  _GUID guid = NULL_GUID;
  int has = 0;
  unsigned count = 0;
  const tSortIndexType* types = nullptr;
  CCustomIndexer* indexer = nullptr;
  {
    const CuerSilentScope silent;
    if (!ok(m_master->getGlobalID(m_table, field, &guid, &has)) || !has ||
        !CCustomIndexerFactory::getIndexer(guid, &count, &types, &indexer)) {
      return 0;
    }
  }
  indexer->setFieldID(field);
  int given = 1;
  for (unsigned j = 0; j < count && given; ++j) {
    CIndexFile* file = nullptr;
    if (!files.get(indexFileKey(field, kCustomKindStep * (j + 1)), &file)) {
      given = 0;
      break;
    }
    switch (types[j]) {
      case kSortIndexUnsigned32:
      case kSortIndexSigned32: {
        CInterfacePtr<IIntegerIndex> index;
        given = file->getIntegerIndex(&index) && indexer->setIndex(index.operator->(), j);
        break;
      }
      case kSortIndexString: {
        CInterfacePtr<IStringIndex> index;
        given = file->getStringIndex(&index) && indexer->setIndex(index.operator->(), j);
        break;
      }
      case kSortIndexReal: {
        CInterfacePtr<IRealIndex> index;
        given = file->getRealIndex(&index) && indexer->setIndex(index.operator->(), j);
        break;
      }
      case kSortIndexUnsigned64:
      case kSortIndexSigned64: {
        CInterfacePtr<ILongIntegerIndex> index;
        given = file->getLongIntegerIndex(&index) && indexer->setIndex(index.operator->(), j);
        break;
      }
      default:
        given = 0;
    }
    file->Release();
  }
  if (!given) {
    delete indexer;
    return 0;
  }
  *out = indexer;
  return 1;
}

void logDamagedIndex(const std::function<void(CXString* catalog, CXString* field)>& names, unsigned kind) {
  COrvanCOM* const framework = comGetFramework();
  CInterfacePtr<IOrvanErrorInfo> error;
  if (!framework || comFailed(framework->GetErrorInfo(&error)) || !error) return;
  unsigned number = 0;
  uisString255 module = {};
  error->getNumber(&number);
  error->getModuleName(&module, sizeof module);
  CXString moduleName;
  moduleName.setIsoString(&module);
  if (number == unsigned(kdbeErrDamaged) && moduleName == getModuleName()) {
    CuerSilentScope silent;
    CXString catalog("???"), fieldName;
    names(&catalog, &fieldName);
    std::string message =
        "Index damaged: Catalog " + quoted(catalog) + ", Field " + quoted(fieldName) + ", " + kindName(kind);
    uisString255 file = {};
    unsigned line = 0;
    if (ok(error->getFileName(&file, sizeof file)) && ok(error->getLineNumber(&line)) && file.count > 0) {
      CXString fileName;
      fileName.setIsoString(&file);
      message += ", File " + quoted(fileName) + " (" + std::to_string(line) + ")";
    }
    CXString text(message.c_str());
    oslReportEvent(koslError, kEventDamagedIndex, &text, nullptr);
  }
  framework->SetErrorInfo(error);
}

void CTableIndexFiles::logDBDamagedError(unsigned field, unsigned kind) {
  logDamagedIndex(
      [&](CXString* catalog, CXString* fieldName) {
        CInterfacePtr<IDatabase> database;
        if (!ok(m_master->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&database))) || !database ||
            !ok(database->getName(catalog))) {
          *catalog = "???";
        }
        if (!ok(m_master->getField(m_table, field, fieldName, nullptr))) *fieldName = CXString(int(field));
      },
      kind);
}

int CTableIndexFiles::getValueInterpretation(unsigned field) {
  const CuerSilentScope silent;
  CInterfacePtr<IPack> properties;
  int interpretation = 0;
  if (!ok(m_master->getFieldAdditionalProperties(m_table, field, &properties)) ||
      (packHasKey(properties, kValueInterpretationKey) &&
       !ok(properties->getLong(kValueInterpretationKey, &interpretation)))) {
    return 0;
  }
  return interpretation;
}

int CTableIndexFiles::haveMasterTableEntry(unsigned field, unsigned kind, int* has) {
  unsigned flags = 0;
  if (!ok(m_master->getSimpleIndexing(m_table, field, &flags))) return 0;
  *has = (flags & kind) == kind;
  return 1;
}

int CTableIndexFiles::deleteIndexFile(unsigned long long, CIndexFile* file) {
  file->remove(1);
  return 1;
}
