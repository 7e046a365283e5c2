// Saved lists of the in-process multi-catalog collection
// (SuperCollectionLocal.h). A saved list is a collection set of the
// current user or of the server (CCollectionSets.h) naming the member
// catalogs by location and a list file in the "Collections" folder; the
// file holds one record pack, in this host's memory form, whose 'ATCL'
// gives each item as a pair of 32-bit values (catalog index into the set's
// 'List', record ID). Loading finds the catalogs again by location, or by
// file name when a catalog was moved, and drops the items of catalogs that
// are not members.

#include <algorithm>
#include <utility>
#include <vector>

#include "CCollectionSet.h"
#include "CCollectionSets.h"
#include "CCthLockGuard.h"
#include "CGUIDUtils.h"
#include "FourCharCode.h"
#include "IComponentRegistry.h"
#include "IDataStream.h"
#include "ModuleIdentity.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionLocal.h"

namespace {

using tLockGuard = CCthLockGuard<CCthRecursiveLock>;

constexpr char kRecordTable[] = "AssetRecords";
constexpr unsigned kSetFlags = "Flgs"_4cc;
constexpr unsigned kListFile = "File"_4cc;
constexpr unsigned kCatalogList = "List"_4cc;
constexpr unsigned kCatalogLocation = "Ctlg"_4cc;
constexpr unsigned kSavedItems = "ATCL"_4cc;
constexpr unsigned kLongItem = "Long"_4cc;
// A list file that is not where its set says.
constexpr int kListFileMissing = 2008;

// The part of a location after its last "/" or "\", or all of it.
CXString fileNamePartOf(const CXString& location) {
  const int32 slash = std::max(location.lastIndexOf('/'), location.lastIndexOf('\\'));
  return slash < 0 ? location : location.substring(u32(slash + 1), location.length() - u32(slash + 1));
}

// A new GUID in its braced text form, escaped for a file name.
int newListFileName(CXString* name) {
  IComponentRegistry* const registry = com_getComponentRegistryInterface();
  _GUID guid{};
  if (!registry || !CGUIDUtils::createGUID(&guid)) return uerNoError(kgdbErrCannotCreateComponent);
  char text[40] = {};
  registry->GUIDtoString(guid, text);
  *name = CXString(text);
  return name->escapeForFileName();
}

// The record pack's memory bytes, as they are, into `file`.
int writePackTo(IFileRef* file, IPack* pack) {
  CInterfacePtr<IDataStream> stream;
  const unsigned char* bytes = nullptr;
  unsigned size = 0;
  if (!succeeded(file->openFile(kFileAccessReadWrite, &stream)) || !succeeded(pack->getSize(&size)) ||
      !succeeded(pack->getPtr(&bytes))) {
    return 0;
  }
  const int written = succeeded(stream->write(bytes, size));
  pack->releasePtr();
  return written;
}

// The record pack that `file` holds in memory form. A damaged pack is
// repaired before anyone reads it.
int readPackFrom(IFileRef* file, IPack** pack) {
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IPack> read;
  u64 size = 0;
  unsigned char* buffer = nullptr;
  if (!succeeded(file->openFile(kFileAccessRead, &stream)) || !succeeded(stream->getSize(&size)) ||
      size > 0xFFFFFFFFu || !succeeded(createRecPackInstance(&read)) ||
      !succeeded(read->allocPtr(unsigned(size), &buffer))) {
    return 0;
  }
  const int filled = succeeded(stream->read(buffer, size));
  read->releasePtr();
  int repaired = 0;
  if (!filled || !succeeded(read->repair(&repaired))) return 0;
  *pack = read.detach();
  return 1;
}

// The (catalog index, record ID) pairs of a list file's pack, in order.
int savedPairsOf(IPack* pack, std::vector<int32>* pairs) {
  unsigned type = 0, size = 0;
  if (!succeeded(pack->getItemInfo(kSavedItems, &type, &size))) return 0;
  if (type != kLongItem) return uerNoError(kgdbErrInvalidArgument);
  pairs->assign(size / 8 * 2, 0);
  if (pairs->empty()) return 1;
  unsigned read = unsigned(pairs->size() * sizeof(int32));
  return succeeded(pack->getItemPtr(kSavedItems, &type, reinterpret_cast<unsigned char*>(pairs->data()), &read));
}

}  // namespace

int CSuperCollectionLocal::isPlainFileName(const CXString& name) {
  if (name.isEmpty() || name == CXString(".") || name == CXString("..")) return 0;
  for (u32 index = 0; index < name.length(); ++index) {
    const unsigned short unit = name.charAt(index);
    if (unit == '/' || unit == '\\' || unit == 0) return 0;
  }
  return 1;
}

int CSuperCollectionLocal::collectionFileOf(int serverSet, int create, const CXString& name, IFileRef** file) {
  // Names come from clients and from sets they may write: one that would
  // leave the folder opens nothing.
  if (!isPlainFileName(name)) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<IFileRef> folder;
  CXString leaf = name;
  if (!CCollectionSet::getCollectionsFolderRef(nullptr, serverSet, create, &folder) ||
      !succeeded(folder->appendFileOrFolder(&leaf))) {
    return 0;
  }
  *file = folder.detach();
  return 1;
}

int CSuperCollectionLocal::isRecordTable() const {
  return m_tableName.equals(CXString(kRecordTable), kStringCompareExact);
}

// ---- Saving

int CSuperCollectionLocal::createUniqueCollectionFile(int serverSet, IFileRef** file, CXString* fileName) {
  CXString name;
  CInterfacePtr<IFileRef> candidate;
  int exists = 1;
  while (exists) {
    candidate = nullptr;
    if (!newListFileName(&name) || !collectionFileOf(serverSet, 1, name, &candidate) ||
        !succeeded(candidate->fileExists(&exists))) {
      return 0;
    }
  }
  if (!succeeded(candidate->createFile())) return 0;
  if (fileName) *fileName = name;
  if (file) *file = candidate.detach();
  return 1;
}

int CSuperCollectionLocal::saveRecordListToFile(IFileRef* file, IPack* setPack) {
  tLockGuard state(m_stateLock);
  if (!file || !setPack) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<IPack> catalogs;
  std::map<int32, int32> indexOfCatalog;
  if (!state.locked() || !succeeded(createListPackInstance(&catalogs))) return 0;
  const int listed = eachCatalog([&](int32 catalogID, CCollectionEntry& entry) {
    CXString location;
    CInterfacePtr<IPack> catalog;
    const int32 index = int32(indexOfCatalog.size());
    indexOfCatalog[catalogID] = index;
    return succeeded(entry.database()->getLocationString(&location)) && succeeded(createRecPackInstance(&catalog)) &&
           succeeded(catalog->putString(kCatalogLocation, location)) && succeeded(catalogs->appendPack(catalog));
  });
  if (!listed || !succeeded(setPack->putPack(kCatalogList, catalogs))) return 0;

  std::vector<int32> pairs;
  {
    tLockGuard items(m_itemsLock);
    if (!items.locked()) return 0;
    pairs.reserve(size_t(m_items.size()) * 2);
    for (unsigned i = 0; i < m_items.size(); ++i) {
      tItemIdentifier item{};
      if (!m_items.get(i, &item)) return 0;
      const auto index = indexOfCatalog.find(item.catalogID);
      if (index == indexOfCatalog.end()) return uerNoError(kgdbErrInvalidArgument);
      pairs.push_back(index->second);
      pairs.push_back(item.recordID);
    }
  }
  CInterfacePtr<IPack> list;
  return succeeded(createRecPackInstance(&list)) &&
         succeeded(list->putItemPtr(kSavedItems, kLongItem, reinterpret_cast<const unsigned char*>(pairs.data()),
                                    unsigned(pairs.size() * sizeof(int32)))) &&
         writePackTo(file, list);
}

int CSuperCollectionLocal::save(const CXString& name, int serverSet, unsigned int flags, IPack** setPack) {
  if (!isRecordTable()) return 0;
  tLockGuard state(m_stateLock);
  CInterfacePtr<CCollectionSets> sets;
  CInterfacePtr<IPack> set;
  if (!state.locked() || !CCollectionSets::createCollectionSets(nullptr, 0, &sets) ||
      !succeeded(createRecPackInstance(&set)) || !succeeded(set->putLong(kSetFlags, int(flags))) ||
      !sets->newSetFromPack(name, serverSet, set)) {
    return 0;
  }
  CInterfacePtr<IFileRef> file;
  CXString fileName;
  int saved = createUniqueCollectionFile(serverSet, &file, &fileName);
  if (saved) {
    // The set list is read again, so that it holds the set just made.
    CInterfacePtr<CCollectionSets> again;
    saved = succeeded(set->putString(kListFile, fileName)) && saveRecordListToFile(file, set) &&
            CCollectionSets::createCollectionSets(nullptr, 0, &again) && again->replaceSetWithPack(name, set);
    if (!saved) file->deleteFile();
  }
  if (!saved) {
    sets->deleteSet(name);
    return 0;
  }
  *setPack = set.detach();
  return 1;
}

// ---- Loading

int CSuperCollectionLocal::catalogsOfSavedList_locked(IPack* catalogList, std::map<int32, int32>* catalogOfIndex) {
  std::vector<std::pair<CXString, int32>> members;
  const int located = eachCatalog([&](int32 catalogID, CCollectionEntry& entry) {
    CXString location;
    if (!succeeded(entry.database()->getLocationString(&location))) return 0;
    members.emplace_back(location, catalogID);
    return 1;
  });
  if (!located) return 0;
  std::sort(members.begin(), members.end());
  unsigned count = 0;
  if (!succeeded(catalogList->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> saved;
    CXString location;
    int hasLocation = 0;
    if (!succeeded(catalogList->getIndPack(i, &saved)) || !succeeded(saved->hasKey(kCatalogLocation, &hasLocation))) {
      return 0;
    }
    if (!hasLocation || !succeeded(saved->getString(kCatalogLocation, &location))) continue;
    const auto same = std::find_if(members.begin(), members.end(),
                                   [&](const std::pair<CXString, int32>& member) { return member.first == location; });
    if (same != members.end()) {
      (*catalogOfIndex)[int32(i)] = same->second;
      continue;
    }
    // A catalog moved to another folder keeps its file name; where several
    // members share it, the last in location order wins.
    const CXString fileName = fileNamePartOf(location);
    for (const auto& [memberLocation, catalogID] : members) {
      if (fileNamePartOf(memberLocation) == fileName) (*catalogOfIndex)[int32(i)] = catalogID;
    }
  }
  return 1;
}

int CSuperCollectionLocal::readSavedItems_locked(IPack* set, int serverSet, CStdVector<tItemIdentifier>* items) {
  CInterfacePtr<IPack> catalogList;
  std::map<int32, int32> catalogOfIndex;
  CXString fileName;
  CInterfacePtr<IFileRef> file;
  CInterfacePtr<IPack> saved;
  std::vector<int32> pairs;
  int exists = 0;
  if (!succeeded(set->getPack(kCatalogList, &catalogList)) ||
      !catalogsOfSavedList_locked(catalogList, &catalogOfIndex) || !succeeded(set->getString(kListFile, &fileName)) ||
      !collectionFileOf(serverSet, 0, fileName, &file) || !succeeded(file->fileExists(&exists))) {
    return 0;
  }
  if (!exists) return uerNoError(kListFileMissing);
  if (!readPackFrom(file, &saved) || !savedPairsOf(saved, &pairs)) return 0;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const auto catalog = catalogOfIndex.find(pairs[i]);
    if (catalog != catalogOfIndex.end() && !items->add({catalog->second, pairs[i + 1]})) {
      return uerNoError(kgdbErrOutOfMemory);
    }
  }
  return 1;
}

int CSuperCollectionLocal::load(const CXString& name) {
  if (!isRecordTable()) return 0;
  CInterfacePtr<CCollectionSets> sets;
  CInterfacePtr<IPack> set;
  int serverSet = 0, hasCatalogs = 0;
  if (!CCollectionSets::createCollectionSets(nullptr, 0, &sets) || !sets->getSetPack(name, &set, &serverSet) ||
      !succeeded(set->hasKey(kCatalogList, &hasCatalogs))) {
    return 0;
  }
  // The members' searches announce the emptied list; the saved items then
  // arrive in file order, the list being free-sorted.
  if (!setFreesorted() || !removeAllItems()) return 0;
  if (!hasCatalogs) return 1;
  CStdVector<tItemIdentifier> items;
  {
    tLockGuard state(m_stateLock);
    if (!state.locked() || !readSavedItems_locked(set, serverSet, &items)) return 0;
  }
  return items.size() == 0 || addItems(items, nullptr);
}
