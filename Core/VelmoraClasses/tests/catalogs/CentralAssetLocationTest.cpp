// The central asset location of a real local catalog (ItemSaveTestSupport.h)
// whose records point at files of the test store: the folder bindings that
// new properties and a new name make, and the copy of every record's asset
// into an exclusive location. The location is a folder of a stand-in of a
// versioned store, active beside the file store, whose folders keep their
// catalog bindings (IAssetAccess3) and whose references tell what lies
// inside them (IAssetRef3).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CImporter7.h"
#include "CItemCollection.h"
#include "CStdPtrVector.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetMetadata.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IDatabaseClient.h"
#include "IUserInfo.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "comsComponentsFactory.h"
#include "ummBytes.h"
#include "UserInfoDouble.h"
#include "uStringUtils.h"
// After uStringUtils.h, whose text functions it uses.
#include "assetrefs/ResolutionDoubles.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "items/ItemSaveTestSupport.h"
#include "session/AssetStoreDoubles.h"
#include "support/PackObjects.h"

namespace {

namespace fs = std::filesystem;

// A class ID of the stand-in store, which no module of the system has.
constexpr _GUID kBindingStoreID = {0x3C2B1A09, 0x8F7E, 0x4D6C, {0x9B, 0x5A, 0x49, 0x38, 0x27, 0x16, 0x05, 0xF4}};
// And of the store of the members inside folders.
constexpr _GUID kMemberStoreID = {0x3C2B1A0A, 0x8F7E, 0x4D6C, {0x9B, 0x5A, 0x49, 0x38, 0x27, 0x16, 0x05, 0xF4}};

// What the stand-in's folders keep: per folder path, catalog name to
// {address, exclusive}; every call in `events`.
struct tBindings {
  // The outer key is the full path as the folder's access reports it, so a case has to look a
  // folder up by the same spelling, which TestFolder::path gives. The int is 1 for an exclusive
  // binding and 0 for a shared one.
  std::map<std::string, std::map<std::string, std::pair<std::string, int>>> byFolder;
  std::vector<std::string> events;
};

// Gives the empty string for a null access, for one without a Unix path and for a failed call, so
// callers need no error path of their own. The text is handed over by getPathname and must be
// disposed of once it has been copied.
std::string pathOfAccess(IAssetAccess* access) {
  CInterfacePtr<IUnixFileAssetAccess> file;
  unsigned short* units = nullptr;
  if (!access || access->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      file->getPathname(&units) != kcomSuccess)
    return std::string();
  const std::string path = CXString(units).getUTF8String();
  uStringDispose(units);
  return path;
}

// A new asset of the stand-in's folders: a folder copies another's files.
class FolderCopyAccess : public TestFileAccess {
 public:
  static FolderCopyAccess* create(TestAssetStore* store, const std::string& path) {
    return new FolderCopyAccess(store, path);
  }
  tResultCode copyFrom(IAssetAccess* source) override {
    // The folder branch depends on the target folder existing already, which is the work of
    // createRelatedAsset; anything else is copied as a plain file by the base class.
    if (!fs::is_directory(path())) return TestFileAccess::copyFrom(source);
    std::error_code error;
    // Copying between two existing folders merges the contents of the source into the target,
    // subfolders included, and replaces files of the same name. The error code overload keeps a
    // failure, such as an empty source path, from throwing through the COM-style call.
    fs::copy(pathOfAccess(source), path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) return kcomFailure;
    // A folder is logged as one "copy" event however many files it holds; the case about members
    // counts these events to prove that the container was copied once.
    m_store->record("copy " + relativePath());
    return kcomSuccess;
  }

 private:
  FolderCopyAccess(TestAssetStore* store, const std::string& path) : TestFileAccess(store, path, kFile) {}
};

class BindingFolderAccess : public TestFileAccess, public IAssetAccess3 {
 public:
  static BindingFolderAccess* create(TestAssetStore* store, tBindings* bindings, const std::string& path) {
    return new BindingFolderAccess(store, bindings, path);
  }
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // The interface is reached through the second base class, so the cast to it is needed to hand
    // out the right part of the object. Everything else is left to the first base.
    if (!(iid == IID_IAssetAccess3)) return TestFileAccess::QueryInterface(iid, out);
    *out = static_cast<IAssetAccess3*>(this);
    AddRef();
    return kcomSuccess;
  }
  // Both base classes declare the counting methods. Overriding them here sends both to the count
  // of TestFileAccess, so a reference taken through one interface can be released through the
  // other.
  u32 AddRef() override { return TestFileAccess::AddRef(); }
  u32 Release() override { return TestFileAccess::Release(); }

  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model,
                                 IAssetAccess** created) override {
    // The base class chooses the name and creates the asset. Its access is then exchanged for a
    // FolderCopyAccess on the same path, because the copy that follows may be of a folder such as
    // "archive.zip".
    const tResultCode made = TestFileAccess::createRelatedAsset(relation, interactive, model, created);
    if (made != kcomSuccess) return made;
    // The path must be read before the release, which may destroy the access it comes from.
    const std::string path = pathOfAccess(*created);
    (*created)->Release();
    *created = FolderCopyAccess::create(m_store, path);
    return kcomSuccess;
  }

  // The answer is a result code and not a truth value: kcomSuccess means that a catalog holds the
  // folder exclusively, and 1 that none does.
  tResultCode hasExclusiveCatalog() override { return exclusiveHolder().empty() ? 1 : kcomSuccess; }
  tResultCode getExclusiveCatalogInfo(CXString* name, CXString* address) override {
    const std::string holder = exclusiveHolder();
    if (holder.empty()) return kcomFailure;
    *name = CXString(holder.c_str());
    // The address is optional for the caller, while the name is written without a test and must
    // have a target.
    if (address) *address = CXString(catalogs()[holder].first.c_str());
    return kcomSuccess;
  }
  tResultCode setExclusiveCatalogInfo(const CXString& name, const CXString& address, int exclusive) override {
    // The cases compare this text, for example "set Renamed <address> 1", so its wording and
    // spacing are part of what they rely on.
    m_bindings->events.push_back("set " + name.getUTF8String() + " " + address.getUTF8String() + " " +
                                 std::to_string(exclusive));
    // A folder keeps one binding per catalog name: setting it again replaces the address and the
    // exclusive flag and adds no second entry.
    catalogs()[name.getUTF8String()] = {address.getUTF8String(), exclusive};
    return kcomSuccess;
  }
  tResultCode isValidForExclusiveCatalog() override { return kcomSuccess; }
  tResultCode isValidForExclusiveCatalog(const CXString&) override { return kcomSuccess; }
  // The binding is found by name alone, and the address goes just into the event. Removing a name
  // that is not bound changes nothing but is logged too, so a superfluous call shows up in the
  // cases.
  tResultCode removeCatalogInfo(const CXString& name, const CXString& address) override {
    m_bindings->events.push_back("remove " + name.getUTF8String() + " " + address.getUTF8String());
    catalogs().erase(name.getUTF8String());
    return kcomSuccess;
  }

 private:
  BindingFolderAccess(TestAssetStore* store, tBindings* bindings, const std::string& path)
      : TestFileAccess(store, path, kFile), m_bindings(bindings) {}
  // Looking up a folder that has no bindings yet adds an empty entry for it, so the presence of a
  // key says nothing; ask whether the inner map is empty.
  std::map<std::string, std::pair<std::string, int>>& catalogs() { return m_bindings->byFolder[path()]; }
  // Gives the first exclusive catalog in the order of the names, or the empty string when all
  // bindings are shared or there are none.
  std::string exclusiveHolder() {
    for (const auto& [name, binding] : catalogs())
      if (binding.second) return name;
    return std::string();
  }

  tBindings* const m_bindings;
};

// The reference and its module need each other: the module creates references, and a reference
// reaches the store and the bindings through its module. The bodies that look into the module
// therefore follow after both classes.
class BindingStoreModule;

// A reference of the stand-in: a path below the store's root; a folder
// contains what lies below it.
class BindingRef : public TestStoreRef, public IAssetRef3 {
 public:
  BindingRef(BindingStoreModule* module, std::string bytes);
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (!(iid == IID_IAssetRef3)) return TestStoreRef::QueryInterface(iid, out);
    *out = static_cast<IAssetRef3*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return TestStoreRef::AddRef(); }
  u32 Release() override { return TestStoreRef::Release(); }
  tResultCode getAccess(int, IAssetAccess* container, IAssetAccess** access) override;
  tResultCode containsAsset(IAssetRef* other, int* contained) override {
    // The added slash makes this a test for whole path parts: "vault" contains "vault/a.tif" but
    // neither "vault2/a.tif" nor "vault" itself. A reference of a foreign class is no TestStoreRef
    // and counts as lying outside.
    TestStoreRef* const inside = dynamic_cast<TestStoreRef*>(other);
    *contained = inside && inside->bytes.rfind(bytes + "/", 0) == 0;
    return kcomSuccess;
  }

 private:
  BindingStoreModule* const m_module;
};

class BindingStoreModule : public RefStoreModule {
 public:
  BindingStoreModule(TestAssetStore* store, tBindings* bindings)
      : RefStoreModule(store, {"Vault", kBindingStoreID, false, {}, nullptr, ""}), store(store), bindings(bindings) {}

  tResultCode canCreateAssetRef() override { return kcomSuccess; }
  tResultCode createAssetRef(IAssetAccess* access, IAssetRef** ref) override {
    *ref = nullptr;
    const std::string path = pathOfAccess(access);
    // Accepts what lies below the root and refuses the root itself and everything outside. With
    // the root "/t" the path "/t/vault" becomes the reference "vault"; the one added to the length
    // skips the slash.
    if (path.rfind(store->root + "/", 0) != 0) return kcomFailure;
    *ref = new BindingRef(this, path.substr(store->root.size() + 1));
    return kcomSuccess;
  }
  tResultCode createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) override {
    // The reference starts out empty and takes its path from the stream. If that fails it is
    // released here, since the caller is given no pointer through which to do so.
    BindingRef* const made = new BindingRef(this, std::string());
    if (comFailed(made->loadFromStream(stream))) {
      made->Release();
      return kcomFailure;
    }
    *ref = made;
    return kcomSuccess;
  }

  TestAssetStore* const store;
  tBindings* const bindings;
};

// The base class receives the address of the module's traits and not a copy made here, and the
// module pointer is stored as it is, so the module has to outlive its references.
BindingRef::BindingRef(BindingStoreModule* module, std::string bytes)
    : TestStoreRef(&module->traits, std::move(bytes)), m_module(module) {}

tResultCode BindingRef::getAccess(int, IAssetAccess* container, IAssetAccess** access) {
  const std::string path = m_module->store->root + "/" + bytes;
  *access = nullptr;
  // A reference of this store stands on its own, so one that is asked to resolve inside a
  // container fails, as does one whose file is gone.
  if (container || !fs::exists(path)) return kcomFailure;
  *access = fs::is_directory(path)
                ? static_cast<IAssetAccess*>(BindingFolderAccess::create(m_module->store, m_module->bindings, path))
                : static_cast<IAssetAccess*>(TestFileAccess::create(m_module->store, path));
  return kcomSuccess;
}

// A local catalog of `records` records pointing at the files "a.tif",
// "b.tif", ... of the store, the first with a side-car; the folders
// "vault" and "shared" can be locations.
struct LocationScope : SaveScope {
  // Each step that can fail returns early and leaves `ready` false, which is why the cases assert
  // it before anything else. File names are made from one letter per record, so more than 26
  // records would run out of letters.
  explicit LocationScope(int records = 2) : SaveScope(records), store(folder.root()) {
    AssetStoreMgrDouble& manager = managers.manager;
    manager.store = &store;
    manager.readInformation = [](IAssetAccess*, IAssetInformation*) { return kcomSuccess; };
    // Adding a module makes it available under its class ID; the list of active modules further
    // down decides which of them take part. One case shortens that list to leave the file store
    // alone.
    manager.modules.add(CLSID_PosixFileStore, &files);
    manager.modules.add(kBindingStoreID, &vault);
    manager.modules.add(kMemberStoreID, &members);
    manager.modules.add(CLSID_XmpSidecarBridge, &xmpBridge);
    manager.activeModules = {{CLSID_PosixFileStore, kASMAssetStore},
                             {kBindingStoreID, kASMAssetStore},
                             {kMemberStoreID, kASMAssetStore},
                             {CLSID_XmpSidecarBridge, kASMMetadataBridge}};
    collection = newCollection();
    if (!collection || !catalog->getVelmoraSession(&session) ||
        !session->getAppEnv(CXString(), catalog, 0, 0, &setName, nullptr) || client->getName(&name) != kcomSuccess)
      return;
    folder.makeFolder("vault");
    // The container is an ordinary folder with the name of an archive, so its members can be
    // written and checked as files.
    folder.makeFolder("archive.zip");
    folder.makeFolder("shared");
    // The side-car's name is the full file name with ".xmp" added. Having it on the first record
    // alone lets a case see whether it travels with the copy or is deleted with it.
    folder.writeFile("a.tif.xmp", "xmp");
    for (int i = 0; i < records; i++) {
      const std::string file = std::string(1, char('a' + i)) + ".tif";
      folder.writeFile(file, "tiff");
      CInterfacePtr<CItem> item = storedItem(collection, ids[i]);
      if (!item || !pointAt(item, file)) return;
    }
    ready = true;
  }

  // Points the record at the file, or at the member of a folder.
  bool pointAt(CItem* item, const std::string& file, TestFileAccess::tKind kind = TestFileAccess::kFile) {
    // True just when the reference was made, set and saved; without the save the catalog would
    // still hold the old reference.
    CInterfacePtr<CAssetReference> reference = referenceOf(file, kind);
    return reference && item->setAssetReferenceValue(g_fidAssetReference, reference) && item->save();
  }
  CInterfacePtr<CAssetReference> referenceOf(const std::string& file,
                                             TestFileAccess::tKind kind = TestFileAccess::kFile) {
    CInterfacePtr<IAssetAccess> access;
    access = TestFileAccess::create(&store, folder.path(file), kind);
    // The smart pointer has taken a reference of its own, so the one that create handed out is
    // given back here.
    access->Release();
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<CAssetReference> reference;
    // When the asset cannot be made the reference stays null, and that is what the callers test.
    if (CAsset::newObject(session, session, nullptr, access, 1, &asset))
      CAssetReference::newObject(session, asset, 1, setName, &reference);
    return reference;
  }
  CInterfacePtr<CItem> record(int index) { return storedItem(collection, ids[index]); }
  // Record `index` becomes the member `file` of "archive.zip", its
  // containers the records `containers`.
  bool makeMember(int index, const std::string& file, const std::vector<int>& containers) {
    folder.writeFile("archive.zip/" + file, file);
    CInterfacePtr<CItem> item = record(index);
    std::vector<int> containerIDs;
    // The cases name records by index, but the container field holds record IDs, so the indexes
    // are translated first.
    for (int container : containers) containerIDs.push_back(ids[container]);
    return item && link(item, g_fidContainerAssets, containerIDs) &&
           pointAt(item, "archive.zip/" + file, TestFileAccess::kEntry);
  }
  // Properties naming the location `file` (none for "") in `mode`.
  CInterfacePtr<IPack> properties(const std::string& file, int mode) {
    CInterfacePtr<IPack> pack = newRec();
    // The cases use mode 0 without a location, 1 for a shared and 3 for an exclusive one.
    pack->putLong("CALS"_4cc, mode);
    CStdArray<unsigned char> bytes;
    CInterfacePtr<CAssetReference> reference;
    if (!file.empty()) reference = referenceOf(file);
    // Without a file, or when the reference has no core value, the location entry is left out of
    // the pack altogether and not written as an empty value.
    if (reference && reference->getCoreValue(&bytes)) pack->putByteArray("CALO"_4cc, bytes.elements, bytes.count);
    return pack;
  }
  // The address of the session's user, which the bindings are expected to carry beside the
  // catalog's name.
  std::string address() {
    CInterfacePtr<IUserInfo> user;
    CXString text;
    EXPECT_TRUE(session->getIUserInfo(&user) && user->getAddressString(&text) == kcomSuccess);
    return text.getUTF8String();
  }
  // The path below the folder that record `index` points at.
  std::string referencedPath(int index) {
    // The item is fetched anew, so the result shows what the record holds after the call under
    // test and not what an item kept from before remembers.
    CInterfacePtr<CItem> item = storedItem(collection, ids[index]);
    CInterfacePtr<CAssetReference> reference;
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<IAssetAccess> access;
    if (!item || !item->getAssetReferenceValue(g_fidAssetReference, &reference) || !reference->getAsset(0, &asset) ||
        !asset->checkConsistency(nullptr, &access))
      return "unresolved";
    // The downcast is unchecked: it holds because the modules of this scope hand out accesses
    // derived from TestFileAccess. A store with another access class would need a different way to
    // the path.
    return static_cast<TestFileAccess*>(static_cast<IAssetAccess*>(access))->relativePath();
  }
  std::vector<std::string> takeBindingEvents() {
    std::vector<std::string> events;
    // The swap empties the log, so each check sees just the events since the one before it.
    events.swap(bindings.events);
    return events;
  }
  bool exists(const std::string& file) { return fs::exists(folder.path(file)); }

  // The order of the members matters. The store is built from the folder's root, the modules point
  // to the store and the bindings, and the session and collection come last so that they are
  // released before the modules.
  TestFolder folder;
  TestAssetStore store;
  tBindings bindings;
  ResolvingStoreModule files{
      &store, ResolvingStoreModule::kFiles, {"Files", CLSID_PosixFileStore, false, {}, nullptr, ""}, true};
  BindingStoreModule vault{&store, &bindings};
  ResolvingStoreModule members{
      &store, ResolvingStoreModule::kMembers, {"Members", kMemberStoreID, false, {}, nullptr, ""}};
  TestStoreModule xmpBridge{&store, TestStoreModule::kXmpBridge, "XMP"};
  CInterfacePtr<CVelmoraSession> session;
  CXString setName;
  CXString name;
  CInterfacePtr<CItemCollection> collection;
  bool ready = false;
};

TEST(CatalogCentralAssetLocation, ANewLocationIsBoundOnceAndAMovedOneUnboundFromTheOldFolder) {
  inChildProcess([] {
    LocationScope scope;
    ASSERT_TRUE(scope.ready);
    // The name and address as they stand in each binding event; a trailing 0 or 1 then tells
    // shared from exclusive.
    const std::string who = scope.name.getUTF8String() + " " + scope.address();
    ASSERT_EQ(1, scope.catalog->setProperties(scope.properties("shared", 1))) << takeError();
    EXPECT_EQ((std::vector<std::string>{"set " + who + " 0"}), scope.takeBindingEvents());
    unsigned mode = 0;
    CInterfacePtr<CAssetReference> location;
    ASSERT_EQ(1, scope.catalog->getCentralAssetLocation(CXString(), &mode, &location)) << takeError();
    EXPECT_EQ(1u, mode);
    EXPECT_TRUE(location);

    ASSERT_EQ(1, scope.catalog->setProperties(scope.properties("shared", 1))) << takeError();
    EXPECT_TRUE(scope.takeBindingEvents().empty()) << "the current location changes no binding";

    ASSERT_EQ(1, scope.catalog->setProperties(scope.properties("vault", 1))) << takeError();
    // The old folder is unbound before the new one is bound, and the comparison of the vectors
    // fixes that order.
    EXPECT_EQ((std::vector<std::string>{"remove " + who, "set " + who + " 0"}), scope.takeBindingEvents());
    EXPECT_TRUE(scope.bindings.byFolder[scope.folder.path("shared")].empty());
    EXPECT_EQ(1u, scope.bindings.byFolder[scope.folder.path("vault")].size());
    EXPECT_EQ("a.tif", scope.referencedPath(0)) << "a shared location copies nothing";

    // Mode 0 without a location takes the binding away and adds none, so one removal is the only
    // event.
    ASSERT_EQ(1, scope.catalog->setProperties(scope.properties("", 0))) << takeError();
    EXPECT_EQ((std::vector<std::string>{"remove " + who}), scope.takeBindingEvents()) << "no location binds nothing";
  });
}

TEST(CatalogCentralAssetLocation, AnExclusiveLocationReceivesACopyOfEveryRecordsAssetOnce) {
  inChildProcess([] {
    LocationScope scope(3);
    ASSERT_TRUE(scope.ready);
    // The third record points into the vault before the location is set. Its own content "kept"
    // and its path set it apart from the records that still have to be copied.
    scope.folder.writeFile("vault/c.tif", "kept");
    CInterfacePtr<CItem> third = storedItem(scope.collection, scope.ids[2]);
    ASSERT_TRUE(third && scope.pointAt(third, "vault/c.tif"));
    const std::string who = scope.name.getUTF8String() + " " + scope.address();
    ASSERT_EQ(1, scope.catalog->setProperties(scope.properties("vault", 3))) << takeError();
    // The folder is bound once for the whole catalog, not once per copied record, and the 1 stands
    // for exclusive.
    EXPECT_EQ((std::vector<std::string>{"set " + who + " 1"}), scope.takeBindingEvents());
    EXPECT_EQ("vault/a.tif", scope.referencedPath(0));
    EXPECT_EQ("vault/b.tif", scope.referencedPath(1));
    EXPECT_EQ("vault/c.tif", scope.referencedPath(2)) << "an asset already there stays";
    EXPECT_TRUE(scope.exists("vault/a.tif.xmp")) << "the side-car is copied beside it";
    EXPECT_TRUE(scope.exists("a.tif")) << "the original stays";
    // No second copy of the asset that was already in place appears under a numbered name.
    EXPECT_FALSE(scope.exists("vault/c (1).tif"));

    CStdPtrVector<CAsset*> moved;
    CInterfacePtr<CItem> first = storedItem(scope.collection, scope.ids[0]);
    // The target lies outside the vault, so the move would take the asset out of the exclusive
    // location; it is refused with 46070.
    CInterfacePtr<CAsset> shared = newStoreAsset(scope.session, &scope.store, scope.folder.path("shared"));
    EXPECT_EQ(0, first->moveAsset(shared, &moved));
    EXPECT_EQ(46070u, takeError()) << "an exclusive location keeps its assets";
  });
}

// A record that cannot take its copy (the refresh of the first fails) has
// the copy and its side-car deleted again, and the walk stops there; the
// properties stay written.
TEST(CatalogCentralAssetLocation, ARecordThatCannotBeUpdatedLeavesNoCopies) {
  inChildProcess([] {
    LocationScope scope(2);
    ASSERT_TRUE(scope.ready);
    const std::string refused = scope.folder.path("vault/a.tif");
    // Reading the information fails for the copy of the first record alone. The original and the
    // second record's copy can still be read, so whatever happens to the second record is not
    // caused by this double.
    scope.managers.manager.readInformation = [refused](IAssetAccess* access, IAssetInformation*) {
      return pathOfAccess(access) == refused ? kcomFailure : kcomSuccess;
    };
    // The call still reports success: a record that could not be moved does not undo or fail the
    // change of the properties.
    ASSERT_EQ(1, scope.catalog->setProperties(scope.properties("vault", 3))) << takeError();
    // The empty folder covers the side-car as well as the copy, since both would have been written
    // there.
    EXPECT_TRUE(fs::is_empty(scope.folder.path("vault")));
    EXPECT_EQ("a.tif", scope.referencedPath(0));
    // The copy of the second record would have succeeded, so its unchanged path shows that the
    // walk ended and did not skip ahead.
    EXPECT_EQ("b.tif", scope.referencedPath(1)) << "the walk ends at the first failure";
    unsigned mode = 0;
    ASSERT_EQ(1, scope.catalog->getCentralAssetLocation(CXString(), &mode, nullptr));
    EXPECT_EQ(3u, mode);
  });
}

TEST(CatalogCentralAssetLocation, MembersGetTheirContainerCopiedOnceThroughItsRecord) {
  inChildProcess([] {
    LocationScope scope(3);
    ASSERT_TRUE(scope.ready);
    // Records 0 and 2 are members that name record 1 as their container, and record 1 points at
    // the archive itself. The walk can meet a member before its container, so the container has to
    // be copied on the member's behalf and then be recognised when its own record comes up.
    ASSERT_TRUE(scope.makeMember(0, "page1", {1}));
    ASSERT_TRUE(scope.pointAt(scope.record(1), "archive.zip"));
    ASSERT_TRUE(scope.makeMember(2, "page2", {1}));
    ASSERT_EQ("archive.zip/page1", scope.referencedPath(0));
    ASSERT_EQ(1, scope.catalog->setProperties(scope.properties("vault", 3))) << takeError();
    EXPECT_EQ("vault/archive.zip/page1", scope.referencedPath(0));
    EXPECT_EQ("vault/archive.zip", scope.referencedPath(1));
    EXPECT_EQ("vault/archive.zip/page2", scope.referencedPath(2));
    std::vector<std::string> copies;
    for (const std::string& event : scope.store.events())
      if (event.rfind("copy vault/archive.zip", 0) == 0) copies.push_back(event);
    EXPECT_EQ((std::vector<std::string>{"copy vault/archive.zip"}), copies) << "the container is copied once";
  });
}

// Container lists are values any client writes: two members naming each
// other end in the copy of their outermost container, not in a recursion
// without end.
TEST(CatalogCentralAssetLocation, MembersNamingEachOtherAsContainersGetTheOutermostContainerCopied) {
  inChildProcess([] {
    LocationScope scope(2);
    ASSERT_TRUE(scope.ready);
    // Following the container lists leads from record 0 to record 1 and back to record 0, and
    // neither record points at the archive itself. The container must be found through the assets
    // instead, and both members must end up in the same copy.
    ASSERT_TRUE(scope.makeMember(0, "page1", {1}));
    ASSERT_TRUE(scope.makeMember(1, "page2", {0}));
    ASSERT_EQ(1, scope.catalog->setProperties(scope.properties("vault", 3))) << takeError();
    EXPECT_EQ("vault/archive.zip/page1", scope.referencedPath(0));
    EXPECT_EQ("vault/archive.zip/page2", scope.referencedPath(1));
    EXPECT_TRUE(scope.exists("archive.zip/page1")) << "the original container stays";
  });
}

// Without the server address of the session's user a changed location
// fails the call, after the properties were written, and binds nothing.
TEST(CatalogCentralAssetLocation, AChangedLocationWithoutTheServerAddressFailsWritten) {
  inChildProcess([] {
    LocationScope scope(1);
    ASSERT_TRUE(scope.ready);
    CInterfacePtr<IUserInfo> user;
    ASSERT_EQ(1, scope.session->getIUserInfo(&user));
    // The session's user is the recording double, which can be told to refuse its address; the
    // cast checks that this is so before the flag is set.
    RecordingUserInfo* const recording = dynamic_cast<RecordingUserInfo*>(static_cast<IUserInfo*>(user));
    ASSERT_TRUE(recording);
    recording->refusesAddress = true;
    EXPECT_EQ(0, scope.catalog->setProperties(scope.properties("vault", 3)));
    // Clears the error of the expected failure without fixing its number, so that it does not turn
    // up in the checks that follow.
    takeError();
    EXPECT_TRUE(scope.takeBindingEvents().empty());
    unsigned mode = 0;
    ASSERT_EQ(1, scope.catalog->getCentralAssetLocation(CXString(), &mode, nullptr)) << takeError();
    EXPECT_EQ(3u, mode) << "the properties are written";
    EXPECT_EQ("a.tif", scope.referencedPath(0));
  });
}

TEST(CatalogCentralAssetLocation, ARenameKeepsTheBindingExclusiveOrShared) {
  inChildProcess([] {
    for (int mode : {3, 1}) {
      // Each mode gets a catalog of its own, since the first round leaves its catalog renamed and
      // bound.
      LocationScope scope(1);
      ASSERT_TRUE(scope.ready);
      const std::string address = scope.address();
      const std::string old = scope.name.getUTF8String();
      ASSERT_EQ(1, scope.catalog->setProperties(scope.properties("vault", mode))) << takeError();
      // Throws away the event of the first binding, so that the comparison below sees the rename
      // alone.
      scope.takeBindingEvents();
      // The location and mode are written again unchanged together with the new name. The binding
      // has to be renewed although the folder is the same, because the folder keeps it under the
      // catalog's name.
      CInterfacePtr<IPack> renamed = scope.properties("vault", mode);
      renamed->putString("CNam"_4cc, CXString("Renamed"));
      ASSERT_EQ(1, scope.catalog->setProperties(renamed)) << takeError();
      // Mode 3 expects the new binding to end in 1 and mode 1 expects 0, so the rename must not
      // turn one kind into the other.
      const int exclusive = mode == 3;
      EXPECT_EQ((std::vector<std::string>{"remove " + old + " " + address,
                                          "set Renamed " + address + " " + std::to_string(exclusive)}),
                scope.takeBindingEvents())
          << "mode " << mode;
    }
  });
}

TEST(CatalogCentralAssetLocation, AFolderThatKeepsNoBindingsIsAcceptedAndChangesNothing) {
  inChildProcess([] {
    LocationScope scope(1);
    ASSERT_TRUE(scope.ready);
    // The list is shortened before the properties are built, so the location is referenced with
    // the plain file store as the sole active store, whose folders offer no catalog bindings. The
    // location is then accepted as a property, even in mode 3.
    scope.managers.manager.activeModules = {{CLSID_PosixFileStore, kASMAssetStore}};
    CInterfacePtr<IPack> properties = scope.properties("vault", 3);
    ASSERT_EQ(1, scope.catalog->setProperties(properties)) << takeError();
    EXPECT_TRUE(scope.takeBindingEvents().empty());
    EXPECT_EQ("a.tif", scope.referencedPath(0)) << "nothing is copied";
  });
}

TEST(CatalogCentralAssetLocation, TheCopyComesBeforeItsSideCarsAndAllCanBeDeletedAgain) {
  inChildProcess([] {
    LocationScope scope(1);
    ASSERT_TRUE(scope.ready);
    CInterfacePtr<CAsset> source = newStoreAsset(scope.session, &scope.store, scope.folder.path("a.tif"));
    CInterfacePtr<CAsset> target = newStoreAsset(scope.session, &scope.store, scope.folder.path("vault"));
    CInterfacePtr<IAssetAccess> from, into;
    // An asset hands out its access through the consistency check; the copy works on these
    // accesses and not on the assets.
    ASSERT_TRUE(source->checkConsistency(nullptr, &from) && target->checkConsistency(nullptr, &into));
    CInterfacePtr<CAppEnv> env;
    ASSERT_EQ(1, scope.session->getAppEnv(CXString(), scope.catalog, 0, 0, nullptr, &env)) << takeError();
    CStdPtrVector<IAssetAccess*> created;
    ASSERT_EQ(1, copyIAssetAccess(env, into, from, &created)) << takeError();
    // The two entries are the copy and its side-car. The list is what a caller needs to undo the
    // whole step, so each file created has to be in it.
    ASSERT_EQ(2u, created.size());
    CInterfacePtr<IAssetAccess> first;
    ASSERT_EQ(1, created.get(0, &first));
    EXPECT_EQ(scope.folder.path("vault/a.tif"), pathOfAccess(first)) << "the copy comes first";
    // Deletes what the list names and nothing else: both new files go, and the original and its
    // side-car stay.
    deleteIAssetAccesses(&created);
    EXPECT_FALSE(scope.exists("vault/a.tif") || scope.exists("vault/a.tif.xmp"));
    EXPECT_TRUE(scope.exists("a.tif") && scope.exists("a.tif.xmp"));
  });
}

// A record import into a catalog with an exclusive location copies each
// new record's asset there and points the record at the copy; a record
// whose asset cannot be copied (it has none) is deleted again with 46071,
// and the import stops there.
TEST(CatalogCentralAssetLocation, ARecordImportCopiesEachNewRecordsAssetThere) {
  inChildProcess([] {
    LocationScope scope(1);
    ASSERT_TRUE(scope.ready);
    // The file is written but belongs to no record yet; the import is to bring the record that
    // points at it.
    scope.folder.writeFile("b.tif", "tiff");
    // The exclusive location is set before the import, so the copy of "b.tif" can come from the
    // import alone and not from the walk over the existing records.
    ASSERT_EQ(1, scope.catalog->setProperties(scope.properties("vault", 3))) << takeError();
    CStdArray<unsigned char> core;
    CInterfacePtr<CAssetReference> reference = scope.referenceOf("b.tif");
    ASSERT_TRUE(reference && reference->getCoreValue(&core));
    // Each byte of the reference becomes two hex digits, which is how the export text carries a
    // binary field.
    std::string hex(size_t(core.count) * 2, '\0');
    ummBin2Hex(core.elements, hex.data(), core.count);
    // The text has a title line, the list of fields with the asset reference alone, and the data,
    // one record per line. The first return after the hex digits ends the first record; the empty
    // line after it is a second record without an asset, the one that fails below.
    const std::string file = std::string("v5.0 Orvan(r) Velmora(r) Record Export\r%FieldUIDs\r") +
                             CXString(g_fidAssetReference).getUTF8String() + "\r%Data\r" + hex + "\r\r";
    CInterfacePtr<IDataStream> stream;
    ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    ASSERT_EQ(kcomSuccess, stream->write(file.data(), file.size()));
    CInterfacePtr<CItemCollection> target;
    ASSERT_EQ(1, scope.catalog->newItemCollection(CXString("AssetRecords"), 0, &target)) << takeError();
    int count = 0;
    unsigned before = 0, after = 0;
    // The first number counts the collection and the second the whole catalog, which already holds
    // the record of the scope.
    ASSERT_EQ(1, target->countItems(&count, &before));

    CRecordImporter7 importer;
    ASSERT_EQ(1, importer.initialize(stream, target, 0)) << takeError();
    CInterfacePtr<CItem> copied;
    ASSERT_EQ(1, importer.importItem(&copied)) << takeError();
    EXPECT_TRUE(scope.exists("vault/b.tif"));
    EXPECT_TRUE(scope.exists("b.tif")) << "the original stays";
    CInterfacePtr<CAssetReference> stored;
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<IAssetAccess> access;
    ASSERT_EQ(1, copied->getAssetReferenceValue(g_fidAssetReference, &stored));
    ASSERT_TRUE(stored && stored->getAsset(0, &asset) && asset->checkConsistency(nullptr, &access));
    // The imported record points at the copy, although the text it was read from holds the
    // reference to the original.
    EXPECT_EQ("vault/b.tif", static_cast<TestFileAccess*>(static_cast<IAssetAccess*>(access))->relativePath());

    // The second record is created before its asset is found to be absent, so it has to be deleted
    // again; the counts below, one in the collection and one more than before in the catalog, show
    // that just the first import remains.
    EXPECT_EQ(0, importer.importItem(nullptr));
    EXPECT_EQ(46071u, takeError());
    EXPECT_EQ(1, target->countItems(&count, &after));
    EXPECT_EQ(1, count) << "the deleted record is not in the collection";
    EXPECT_EQ(before + 1, after) << "nor in the catalog";
  });
}

}  // namespace
