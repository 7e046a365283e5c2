// Collection files (CCollectionFile_7.h): the save of a multi-catalog
// collection with its settings, and the load that opens the file's
// catalogs again. Every byte of a loaded file is untrusted: the record pack
// and each catalog reference are checked whole before use, and item
// positions are checked against the catalogs of the file.

#include "CCollectionFile_7.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCollectionSpec.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CLocalCatalogs.h"
#include "CMultiItemCollection.h"
#include "CPrefs.h"
#include "CServer.h"
#include "CStdSet.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "CollectionFileLayout6.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "VelmoraClasses/CDataStream.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "uerErrors.h"

namespace {

constexpr char kCurrentHeader[] = "Velmora Collection 7.0";
constexpr char kOlderHeader[] = "Velmora Collection 6.0";
constexpr u32 kHeaderSize = sizeof kCurrentHeader - 1;
static_assert(sizeof kOlderHeader - 1 == kHeaderSize);

constexpr u32 kCatalogsKey = "DBSP"_4cc;
constexpr u32 kItemsKey = "ATCL"_4cc;
constexpr u32 kRememberPasswordKey = "RMPW"_4cc;
constexpr u32 kPasswordKey = "Pass"_4cc;
constexpr u32 kByteType = "Byte"_4cc;
constexpr u32 kRecordType = "reco"_4cc;

constexpr char kRememberPasswordPreference[] = "RememberPassword";
constexpr char kRecordsTable[] = "AssetRecords";

// The file is no collection file.
constexpr int kNotACollectionFile = 32829;
// The file ends where its record pack should begin.
constexpr int kNoCollectionContent = 2001;
// Catalogs of the file could not be opened.
constexpr int kCatalogsNotOpened = 530;

// The position of a catalog that could not be opened.
constexpr int kNoCatalog = -1;

// Sets the thread's error mode and restores the previous one.
class CErrorModeScope {
 public:
  explicit CErrorModeScope(int mode) : m_previous(uerSetMode(mode)) {}
  ~CErrorModeScope() { uerSetMode(m_previous); }
  CErrorModeScope(const CErrorModeScope&) = delete;
  CErrorModeScope& operator=(const CErrorModeScope&) = delete;

 private:
  const int m_previous;
};

// Collects the errors of the load's opening steps, shown together at the
// end.
class CErrorCollectionScope {
 public:
  CErrorCollectionScope() { uerBeginCollectingErrors(); }
  ~CErrorCollectionScope() { uerEndCollectingErrors(); }
  CErrorCollectionScope(const CErrorCollectionScope&) = delete;
  CErrorCollectionScope& operator=(const CErrorCollectionScope&) = delete;
};

// ---- Saving

// Appends the reference of the member catalog `catalogID`, without its
// password unless passwords are remembered.
int appendCatalogReference(CMultiItemCollection* collection, int catalogID, int rememberPassword, IPack* references) {
  CInterfacePtr<CItemCollection> member;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<IPack> reference;
  if (!collection->getItemCollection(catalogID, &member) || !member->getCatalog(&catalog) ||
      !CCatalogPersistence::getPersistencePack(catalog, &reference))
    return 0;
  int hasPassword = 0;
  if (!rememberPassword && !comFailed(reference->hasKey(kPasswordKey, &hasPassword)) && hasPassword &&
      comFailed(reference->deleteItem(kPasswordKey)))
    return 0;
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  if (comFailed(reference->getSize(&size)) || comFailed(reference->getPtr(&bytes))) return 0;
  const int appended = succeeded(references->appendPtr(kByteType, bytes, size));
  reference->releasePtr();
  return appended;
}

// Puts 'DBSP' with the member catalogs in ascending order of ID, which
// `catalogIDs` receives in the same order.
int putCatalogReferences(CMultiItemCollection* collection, int rememberPassword, IPack* record,
                         CStdVector<int>* catalogIDs) {
  CStdSet<int> members;
  CInterfacePtr<IPack> references;
  if (!collection->getCatalogIDs(&members) || comFailed(createListPackInstance(&references))) return 0;
  CStdSet<int>::CIterator it;
  members.iterator(&it);
  for (int catalogID = 0; it.next(&catalogID);) {
    if (!catalogIDs->add(catalogID) || !appendCatalogReference(collection, catalogID, rememberPassword, references))
      return 0;
  }
  return succeeded(record->putPack(kCatalogsKey, references));
}

// The header and the record pack in storage order, written in place of the
// file at `path` only once complete.
int writeCollectionFile(const CXString& path, IPack* record) {
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  if (comFailed(record->getSize(&size)) || comFailed(record->getPtr(&bytes))) return 0;
  std::string content;
  const bool made = u64(size) + kHeaderSize <= UINT_MAX;
  if (made) {
    content.reserve(kHeaderSize + size);
    content.append(kCurrentHeader, kHeaderSize).append(reinterpret_cast<const char*>(bytes), size);
  }
  record->releasePtr();
  if (!made) return uerNoError(kOutOfMemory);
  return ofiReplaceFile(path, content.data(), u32(content.size()));
}

// ---- Loading

// The record pack of the file at `path`, in host order, and whether the
// file is of the older format.
int readCollectionFile(const CXString& path, IPack** record, int* olderFormat) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<CAsset> asset;
  CInterfacePtr<velmoraclasses::CDataStream> stream;
  CInterfacePtr<IPack> pack;
  u64 size = 0;
  if (!CVelmoraSession::getLocalVelmoraSession(&session) ||
      !CAssetReference::newObject(session, path, CXString(), &reference) || !reference->getAsset(0, &asset) ||
      !asset->openStream(1, 0, &stream) || comFailed(createPackInstance(&pack)) || !stream->getSize(&size))
    return 0;
  // An empty file is refused as one that ends before its content.
  if (size == 0) return uerNoError(kNoCollectionContent);
  char header[kHeaderSize] = {};
  if (size < kHeaderSize || !stream->read(header, kHeaderSize)) return uerNoError(kNotACollectionFile);
  if (std::memcmp(header, kCurrentHeader, kHeaderSize) == 0)
    *olderFormat = 0;
  else if (std::memcmp(header, kOlderHeader, kHeaderSize) == 0)
    *olderFormat = 1;
  else
    return uerNoError(kNotACollectionFile);
  const u64 rest = size - kHeaderSize;
  if (rest == 0) return uerNoError(kNoCollectionContent);
  if (rest > UINT_MAX) return uerNoError(kOutOfMemory);
  unsigned char* bytes = nullptr;
  if (comFailed(pack->allocPtr(u32(rest), &bytes))) return 0;
  const int read = stream->read(bytes, rest);
  pack->releasePtr();
  // The conversion checks the whole pack before it changes a byte.
  if (!read || comFailed(pack->swap(0))) return 0;
  *record = pack.detach();
  return 1;
}

// Reads 'DBSP' item `index` into `reference`, in host order whichever
// order its writer had.
int readCatalogReference(IPack* references, unsigned index, IPack* reference) {
  unsigned type = 0;
  unsigned size = 0;
  if (comFailed(references->getIndPtr(index, &type, nullptr, &size))) return 0;
  std::vector<unsigned char> bytes(size);
  if (comFailed(references->getIndPtr(index, &type, bytes.data(), &size)) ||
      comFailed(reference->readFromBuffer(bytes.data(), size)))
    return 0;
  u32 first = 0;
  std::memcpy(&first, bytes.data(), sizeof first);
  return first == kRecordType || succeeded(reference->swap(0));
}

// The state a load builds while it opens the file's catalogs.
struct tLoadedCatalogs {
  CMultiItemCollection** collection;
  CServer** server;
  CStdVector<int> catalogIDs;
  bool someFailed = false;
};

// Makes the collection where the first catalog lives, when none was given.
int ensureCollection(CCatalog* catalog, int remote, tLoadedCatalogs* loaded) {
  if (remote) {
    CInterfacePtr<CServer> server;
    if (!catalog->getServer(&server)) return 0;
    if (*loaded->server) (*loaded->server)->Release();
    *loaded->server = server.detach();
    return *loaded->collection || (*loaded->server)->newMultiItemCollection(CXString(kRecordsTable), loaded->collection);
  }
  if (*loaded->collection) return 1;
  CLocalCatalogs* const local = CLocalCatalogs::getInstance();
  return local && local->createMultiItemCollection(CXString(kRecordsTable), loaded->collection);
}

// Adds the records of the open `catalog` to the collection.
int addCatalog(CCatalog* catalog, tLoadedCatalogs* loaded) {
  int catalogID = 0;
  int remote = 0;
  CInterfacePtr<CItemCollection> member;
  return catalog->getID(&catalogID) && catalog->isRemoteCatalog(&remote) && ensureCollection(catalog, remote, loaded) &&
         catalog->newItemCollection(CXString(kRecordsTable), 0, &member) &&
         (*loaded->collection)->addItemCollection(member) && loaded->catalogIDs.add(catalogID);
}

// Opens the catalogs of 'DBSP' in order. Only the last catalog's opening
// errors are kept; catalogs that cannot be opened keep their position as
// kNoCatalog.
int openCatalogs(IPack* record, tCollectionFileCatalogCallback catalogCallback, tCatalogLoginCallback loginCallback,
                 tLoadedCatalogs* loaded) {
  CInterfacePtr<IPack> references;
  CInterfacePtr<IPack> reference;
  unsigned count = 0;
  int hasRemember = 0;
  int remember = 0;
  if (comFailed(record->getPack(kCatalogsKey, &references)) || comFailed(references->countItems(&count)) ||
      comFailed(createPackInstance(&reference)) || comFailed(record->hasKey(kRememberPasswordKey, &hasRemember)) ||
      (hasRemember && comFailed(record->getLong(kRememberPasswordKey, &remember))))
    return 0;
  for (unsigned i = 0; i < count; ++i) {
    if (!readCatalogReference(references, i, reference)) return 0;
    const bool last = i + 1 == count;
    CInterfacePtr<CCatalog> catalog;
    int opened = 0;
    {
      CErrorModeScope mode(last ? kuerModeRecord : kuerModeSilent);
      opened = CCatalogPersistence::openCatalog(reference, loginCallback, nullptr, &catalog);
    }
    if (!opened) {
      loaded->someFailed = true;
      if (!loaded->catalogIDs.add(kNoCatalog) || (last && !*loaded->collection)) return 0;
      continue;
    }
    if ((catalogCallback && !catalogCallback(catalog)) || !addCatalog(catalog, loaded)) return 0;
  }
  return 1;
}

// The collection settings of the file; an older file's layouts are rebuilt
// from its window geometry.
int loadSettings(IPack* record, int olderFormat, const CStdVector<int>& catalogIDs, CCollectionSpec* settings) {
  if (!settings->LoadFromPack(record, &catalogIDs, 1)) return 0;
  if (!olderFormat) return 1;
  CInterfacePtr<IPack> first;
  CInterfacePtr<IPack> second;
  if (!create_C6_RecursiveLayoutPack(record, &first, 1) || !create_C6_RecursiveLayoutPack(record, &second, 0)) return 0;
  settings->m_firstLayout = first;
  settings->m_secondLayout = second;
  return 1;
}

}  // namespace

int CCollectionFile_7::saveUnicode(CCollectionSpec* settings, CMultiItemCollection* collection, const CXString& path) {
  const int rememberPassword = CPrefs().getPrefBool(kRememberPasswordPreference, 0) ? 1 : 0;
  CStdVector<int> catalogIDs;
  CInterfacePtr<IPack> record;
  if (comFailed(createRecPackInstance(&record)) ||
      !putCatalogReferences(collection, rememberPassword, record, &catalogIDs) ||
      !saveCollectionToPack(collection, catalogIDs, record) ||
      (settings && !settings->SaveToPack(record, &catalogIDs, 1)) ||
      comFailed(record->putLong(kRememberPasswordKey, rememberPassword)) || comFailed(record->swap(1)))
    return 0;
  return writeCollectionFile(path, record);
}

int CCollectionFile_7::loadUnicode(const CXString& path, CCollectionSpec* settings,
                                   tCollectionFileCatalogCallback catalogCallback, tCatalogLoginCallback loginCallback,
                                   CMultiItemCollection** collection, CServer** server) {
  tLoadedCatalogs loaded{collection, server, {}, false};
  CInterfacePtr<IPack> record;
  {
    CErrorCollectionScope collecting;
    int olderFormat = 0;
    if (!readCollectionFile(path, &record, &olderFormat) || !openCatalogs(record, catalogCallback, loginCallback, &loaded))
      return 0;
    if (!*collection) return uerNoError(kCatalogsNotOpened);
    if (!loadSettings(record, olderFormat, loaded.catalogIDs, settings)) return 0;
  }
  // Items that cannot be restored leave the catalogs loaded.
  loadCollectionFromPack(*collection, loaded.catalogIDs, record);
  if (loaded.someFailed) uerNoError(kCatalogsNotOpened);
  return 1;
}

int CCollectionFile_7::saveCollectionToPack(CMultiItemCollection* collection, const CStdVector<int>& catalogIDs,
                                            IPack* pack) {
  unsigned count = 0;
  CStdVector<tItemIdentifier> identifiers;
  if (!collection->countItems(&count, nullptr) || !collection->getItemIdentifiers(0, count, &identifiers)) return 0;
  mapToCatalogIndex(catalogIDs, identifiers);
  std::vector<int> pairs;
  pairs.reserve(size_t(identifiers.size()) * 2);
  CStdVector<tItemIdentifier>::CIterator it;
  identifiers.iterator(&it);
  for (tItemIdentifier item; it.next(&item);) pairs.insert(pairs.end(), {item.catalogID, item.recordID});
  return succeeded(pack->putLongArray(kItemsKey, pairs.data(), unsigned(pairs.size())));
}

int CCollectionFile_7::loadCollectionFromPack(CMultiItemCollection* collection, const CStdVector<int>& catalogIDs,
                                              IPack* pack) {
  int has = 0;
  if (comFailed(pack->hasKey(kItemsKey, &has))) return 0;
  if (!has) return 1;
  unsigned count = 0;
  if (comFailed(pack->getLongArray(kItemsKey, nullptr, &count))) return 0;
  std::vector<int> values(count);
  if (count && comFailed(pack->getLongArray(kItemsKey, values.data(), &count))) return 0;
  CStdVector<tItemIdentifier> identifiers;
  for (unsigned i = 0; i + 1 < count; i += 2)
    if (!identifiers.add({values[i], values[i + 1]})) return 0;
  if (!mapToCatalogID(catalogIDs, identifiers)) return 0;
  CStdVector<tItemIdentifier> restored;
  CStdVector<tItemIdentifier>::CIterator it;
  identifiers.iterator(&it);
  for (tItemIdentifier item; it.next(&item);)
    if (item.catalogID != kNoCatalog && !restored.add(item)) return 0;
  return collection->setFreesorted() && collection->addItems(restored, nullptr);
}

void CCollectionFile_7::mapToCatalogIndex(const CStdVector<int>& catalogIDs, CStdVector<tItemIdentifier>& identifiers) {
  int previousID = 0;
  int index = kNoCatalog;
  for (unsigned i = 0; i < identifiers.size(); ++i) {
    tItemIdentifier item{};
    identifiers.get(i, &item);
    if (i == 0 || item.catalogID != previousID) {
      previousID = item.catalogID;
      if (!catalogIDs.indexOf(previousID, &index)) index = kNoCatalog;
    }
    item.catalogID = index;
    identifiers.set(i, item);
  }
}

int CCollectionFile_7::mapToCatalogID(const CStdVector<int>& catalogIDs, CStdVector<tItemIdentifier>& identifiers) {
  int previousIndex = 0;
  int catalogID = kNoCatalog;
  for (unsigned i = 0; i < identifiers.size(); ++i) {
    tItemIdentifier item{};
    identifiers.get(i, &item);
    if (i == 0 || item.catalogID != previousIndex) {
      previousIndex = item.catalogID;
      if (previousIndex < 0 || unsigned(previousIndex) >= catalogIDs.size()) return 0;
      catalogIDs.get(unsigned(previousIndex), &catalogID);
    }
    item.catalogID = catalogID;
    identifiers.set(i, item);
  }
  return 1;
}
