// What the tests of the asset object and of remote asset access share: a
// session whose manager loads the reference stores (ReferenceStores.h),
// a private folder with a file, and readings of reference-list packs as
// text.

#ifndef VELMORACOMPONENTS_TESTS_ASSET_OBJ_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_ASSET_OBJ_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "COrvanCOM.h"
#include "CPackUtils.h"
#include "CPrefs.h"
#include "FourCharCode.h"
#include "IAsset.h"
#include "IAssetAccess.h"
#include "IDOMDocument.h"
#include "IDOMNode.h"
#include "IDataStream.h"
#include "IPlugInModule.h"
#include "ReferenceStores.h"
#include "TestErrors.h"
#include "assetstoremgr/Asset.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "updProductInfo.h"

namespace fs = std::filesystem;

// An ID that the tests pass where a store must be unknown: asking the other host about it gives 0,
// and asking the proxy to make it fails.
inline constexpr _GUID kUnloadedStore = testAssetStoreModuleID(0x530000FF);
inline constexpr char kRestrictAssetFoldersKey[] = "{E07C9A3D-E82F-4004-9EC4-BDB650BC5F35}";

// One record of a reference-list pack.
struct tRecord {
  // refListOf writes the three fields as the items 'ClID', 'Levl' and 'Data'. Level 0 is the
  // outermost reference and a higher level lies inside it: a file at level 0 with the record
  // {kPageRefStore, 1, "6"} names page 6 of that file.
  _GUID store;
  int level;
  std::string data;
};

// The letters are what describe and fileRecords build their text from, so both sides of a
// comparison change together. A store outside the three, NULL_GUID included, reads as "?".
inline std::string storeLetter(const _GUID& store) {
  if (store == kFileRefStore) return "F";
  if (store == kSecondFileRefStore) return "S";
  if (store == kPageRefStore) return "P";
  return "?";
}

// Asks for the size first, makes a string of that length, then lets getByteArray fill it in place.
// Failures come back as text in parentheses, so they show up in the compared string instead of
// ending the test.
inline std::string dataOf(IPack* record) {
  unsigned type = 0, size = 0;
  if (record->getItemInfo("Data"_4cc, &type, &size) != 0) return "(no data)";
  std::string bytes(size, '\0');
  return record->getByteArray("Data"_4cc, reinterpret_cast<unsigned char*>(bytes.data()), &size) == 0 ? bytes
                                                                                                      : "(unreadable)";
}

// The records of a list pack as "<store>:<level>:<data>", with ":T" for a
// typed one, joined by " ".
inline std::string describe(IPack* list) {
  // Example: a typed file record followed by an untyped page record reads "F:0:/tmp/a.pdf:T
  // P:1:6".
  std::string text;
  unsigned count = 0;
  // A null list gives "(no list)" while a list of no records gives "", so a test can tell a failed
  // save from an empty asset.
  if (!list || list->countItems(&count) != 0) return "(no list)";
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> record;
    // The start values mark items that a getter left unwritten: such a record shows "?" as its
    // store and -1 as its level.
    _GUID store = NULL_GUID;
    int level = -1, typed = 0;
    // One entry that can't be fetched discards the text gathered so far.
    if (list->getIndPack(i, &record) != 0) return "(unreadable)";
    record->getGUID("ClID"_4cc, &store);
    record->getLong("Levl"_4cc, &level);
    record->hasKey("ATyp"_4cc, &typed);
    text += (text.empty() ? "" : " ") + storeLetter(store) + ":" + std::to_string(level) + ":" + dataOf(record) +
            (typed ? ":T" : "");
  }
  return text;
}

// The level-0 records that the two file stores make of `path`, in the
// manager's module order.
inline std::string fileRecords(IAssetStoreMgr* manager, const std::string& path) {
  // The order of the two stores is read from the manager rather than written down, so expected
  // text stays right whichever module comes first. With the first file store ahead, "/x" gives
  // "F:0:/x:T S:0:/x".
  unsigned count = 0;
  std::string text;
  manager->countModules(&count);
  for (unsigned i = 0; i < count; ++i) {
    _GUID store = NULL_GUID;
    manager->getIndModuleClassID(i, &store);
    if (store == kFileRefStore || store == kSecondFileRefStore)
      text += (text.empty() ? "" : " ") + storeLetter(store) + ":0:" + path + (store == kFileRefStore ? ":T" : "");
  }
  return text;
}

// Keeps the order of `records`. The entries get no 'ATyp' item, so describe shows them without
// ":T" until something else adds a type.
inline CInterfacePtr<IPack> refListOf(const std::vector<tRecord>& records) {
  CInterfacePtr<IPack> list;
  EXPECT_EQ(0, createListPackInstance(&list));
  for (const tRecord& record : records) {
    CInterfacePtr<IPack> entry;
    EXPECT_EQ(0, createRecPackInstance(&entry));
    entry->putGUID("ClID"_4cc, record.store);
    entry->putLong("Levl"_4cc, record.level);
    // The length is passed explicitly, so the bytes carry no terminator and may contain zeros. The
    // const_cast only satisfies the parameter type.
    entry->putByteArray("Data"_4cc, reinterpret_cast<unsigned char*>(const_cast<char*>(record.data.data())),
                        unsigned(record.data.size()));
    list->appendPack(entry);
  }
  return list;
}

inline CInterfacePtr<IDataStream> newStream() {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(0, createMemoryStreamInstance(&stream));
  return stream;
}

// The two calls report success in opposite ways: saveToStream with 0, readPackFromDataStream with
// a nonzero value. If either fails the result is null, which describe turns into "(no list)".
inline CInterfacePtr<IPack> savedPack(IAsset* asset) {
  CInterfacePtr<IDataStream> stream = newStream();
  CInterfacePtr<IPack> list;
  if (asset->saveToStream(stream) != 0 || !CPackUtils::readPackFromDataStream(stream, &list))
    return CInterfacePtr<IPack>();
  return list;
}

// The levels' reference counts, joined by ",".
inline std::string levelCounts(IAsset* asset) {
  // Example: two references at level 0 and one at level 1 read "2,1"; an asset without levels
  // reads "".
  unsigned levels = 0;
  std::string text;
  asset->countAssetRefLevels(&levels);
  for (unsigned level = 0; level < levels; ++level) {
    unsigned count = 0;
    asset->countAssetRefs(level, &count);
    text += (level ? "," : "") + std::to_string(count);
  }
  return text;
}

inline std::string nameOf(IAssetAccess* access) {
  unsigned short* name = nullptr;
  if (!access || access->getNameInContainer(&name) != 0) return "(none)";
  // The text is copied out before uStringDispose releases the name, which the caller of
  // getNameInContainer has to do.
  const std::string text = CXString(name).getUTF8String();
  uStringDispose(name);
  return text;
}

inline void setServerProduct(bool server) {
  tProductInfo info = {};
  // `info` starts zeroed and the copy stops one byte short of the field, so the name stays
  // terminated.
  std::strncpy(info.productName, server ? "VelmoraServer" : "VelmoraClient", sizeof info.productName - 1);
  info.productKind = server ? kupdKindTarnisServer : kupdKindDesktopClient;
  info.isServer = server;
  info.isAnyClient = !server;
  updSetInfo(&info);
}

class AssetObjTest : public AssetStoreMgrTest {
 protected:
  // Replaces the list of store modules with the reference stores. A derived fixture that needs
  // more must append to it, as its constructor runs after this one.
  AssetObjTest() { m_storeModules = {REFERENCE_STORES_MODULE}; }

  struct tAssets {
    // Borrowed from withSession, so it and the helpers below are for use inside the body that
    // withAssets runs.
    tSession* session;
    CInterfacePtr<IAssetStoreMgr> manager;
    CInterfacePtr<IReferenceStoreAccesses> accesses;
    fs::path folder;

    // Makes the asset with `other` when one is given, else with the manager of the set "All".
    CInterfacePtr<IAsset> newAsset(IAssetStoreMgr* other = nullptr) {
      CInterfacePtr<IAsset> asset;
      EXPECT_EQ(0, (other ? other : static_cast<IAssetStoreMgr*>(manager))->createAsset(&asset));
      return asset;
    }
    // Takes the records through a stream, so the asset parses them as it would a saved one. Note
    // the differing success values: 1 for the pack writer, 0 for loadFromStream.
    CInterfacePtr<IAsset> loaded(const std::vector<tRecord>& records) {
      CInterfacePtr<IAsset> asset = newAsset();
      CInterfacePtr<IDataStream> stream = newStream();
      EXPECT_EQ(1, CPackUtils::writePackToDataStream(refListOf(records), stream));
      EXPECT_EQ(0, asset->loadFromStream(stream));
      return asset;
    }
    CInterfacePtr<IAssetAccess> file(const std::string& path) {
      CInterfacePtr<IAssetAccess> access;
      EXPECT_EQ(0, accesses->newFileAccess(path.c_str(), &access));
      return access;
    }
    // The page access wraps a file access made afresh on each call, so two pages of one path don't
    // share their container object.
    CInterfacePtr<IAssetAccess> page(const std::string& path, unsigned number) {
      CInterfacePtr<IAssetAccess> access;
      EXPECT_EQ(0, accesses->newPageAccess(file(path), number, &access));
      return access;
    }
  };

  // Runs `body` over the manager of the set "All" (every store active);
  // `sets` are further sets of the session. The folder holds the file
  // "doc.pdf".
  void withAssets(const std::vector<tHandlingSet>& sets, const std::function<void(tAssets&)>& body) {
    std::vector<tHandlingSet> all = sets;
    all.push_back({"All", tModuleStates{}, {}, {}});
    withSession(all, false, [&](tSession& session) {
      tAssets assets;
      assets.session = &session;
      assets.manager = session.manager("All");
      // A failed ASSERT leaves just this lambda: `body` is then skipped, and withAssets itself
      // still returns normally.
      ASSERT_TRUE(assets.manager);
      CInterfacePtr<IPlugInModule> module;
      ASSERT_EQ(0, assets.manager->getModule(kFileRefStore, &module));
      ASSERT_EQ(0, module->QueryInterface(IID_IReferenceStoreAccesses, reinterpret_cast<void**>(&assets.accesses)));
      // Must be a writable array, because mkdtemp replaces the X's in place with the name it
      // chose.
      char pattern[] = "/tmp/velmora-assetobj-XXXXXX";
      ASSERT_NE(nullptr, mkdtemp(pattern));
      // Resolves symbolic links, for systems where /tmp is one, so that paths built from the
      // folder compare equal to resolved ones.
      assets.folder = fs::canonical(pattern);
      // The temporary stream closes at the end of this statement, so the bytes are in the file
      // before `body` runs.
      std::ofstream(assets.folder / "doc.pdf") << "%PDF";
      // A failed ASSERT inside `body` returns here, so the folder is still removed afterwards; an
      // exception would skip the removal.
      body(assets);
      std::error_code ignored;
      // The overload with an error code keeps a failed removal from throwing out of the test.
      fs::remove_all(assets.folder, ignored);
    });
  }
};

#endif  // VELMORACOMPONENTS_TESTS_ASSET_OBJ_TEST_SUPPORT_H
