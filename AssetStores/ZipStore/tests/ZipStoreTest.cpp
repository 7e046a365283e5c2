// The ZIP store component made by class ID through the component registry:
// its initialisation, names, interface map, store answers and field list,
// the module options as its archives see them, and the remembered keys.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldIdentifiers.h"
#include "IAssetRef.h"
#include "IFieldSupport.h"
#include "ZipStoreComponentSupport.h"

namespace zip_store_test {

// An options object that says every option has a value and then fails to
// read it.
class UnreadableOptions final : public CTestCounted<IOptions> {
 public:
  UnreadableOptions() : CTestCounted(IID_IOptions) {}
  // The readers fail without touching their out-parameters, so a store that used the value without
  // looking at the result would work with whatever was in its variable.
  tResultCode getOptionIntegerValue(_GUID, int*) override { return kcomFailure; }
  tResultCode getOptionStringValue(_GUID, unsigned short**) override { return kcomFailure; }
  tResultCode getOptionBinaryValueSize(_GUID, unsigned*) override { return kcomFailure; }
  tResultCode getOptionBinaryValue(_GUID, void*, unsigned, unsigned*) override { return kcomFailure; }
  tResultCode setOptionIntegerValue(_GUID, int) override { return kcomFailure; }
  tResultCode setOptionStringValue(_GUID, unsigned short*) override { return kcomFailure; }
  tResultCode setOptionBinaryValue(_GUID, void*, unsigned) override { return kcomFailure; }
  // Claims a value and succeeds, which leads the caller on to the failing readers above instead of
  // stopping at a missing option.
  tResultCode optionHasValue(_GUID, int* has) override {
    *has = 1;
    return kcomSuccess;
  }

 private:
  // Instances live on the test's stack and must not be deleted by a release.
  void released(u32) override {}
};

class ZipStoreComponent : public ZipStoreComponentTest {
 protected:
  // A second store from the registry, not initialised.
  CInterfacePtr<IPlugInModule> freshStore() {
    CInterfacePtr<IPlugInModule> made;
    EXPECT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(CLSID_ZipStore, IID_IPlugInModule, reinterpret_cast<void**>(&made)));
    // Null if the registry refused.
    return made;
  }
  // "café.txt" stored as UTF-8 bytes with the UTF-8 flag cleared, so that
  // the store's name encoding decides how it reads; and an encrypted entry
  // between two plain ones.
  void makeArchives() {
    // Python stores a non-ASCII name as UTF-8 and sets flag 0x800. The flags sit at offset 6 of
    // the local header and 8 of the central record, and both are cleared so the two agree. The
    // name bytes C3 A9 stay: read as UTF-8 they are one letter, e with an acute accent; read as
    // cp437 they are the two characters U+251C and U+2310. With a single entry, the first match of
    // each signature is the right one.
    ASSERT_TRUE(python("names.zip",
                       "z.writestr('caf\\u00e9.txt', 'x')\n"
                       "z.close()\n"
                       "b = bytearray(open('names.zip', 'rb').read())\n"
                       "for sig, at in ((b'PK\\x03\\x04', 6), (b'PK\\x01\\x02', 8)):\n"
                       "  i = b.find(sig)\n"
                       "  struct.pack_into('<H', b, i + at, struct.unpack_from('<H', b, i + at)[0] & ~0x800)\n"
                       "open('names.zip', 'wb').write(b)\n"
                       "z = zipfile.ZipFile('unused.zip', 'w')\n"));
    ASSERT_TRUE(plainSecretLater("the secret text"));
  }
};

TEST_F(ZipStoreComponent, InitializeNeedsHostOptionsAndManager) {
  // A working object that does not offer IAssetStoreMgr, so the refusal comes from the missing
  // interface and not from a null pointer.
  CTestUnknown notAManager;
  struct Case {
    const char* what;
    IUnknown* host;
    IOptions* options;
  } cases[] = {
      {"no host", nullptr, &options},
      {"no options", &manager, nullptr},
      {"host without a manager", &notAManager, &options},
  };
  for (const Case& c : cases) {
    const CInterfacePtr<IPlugInModule> store = freshStore();
    EXPECT_EQ(kcomFailure, store->initialize(c.host, c.options)) << c.what;
    IAssetStoreMgr* kept = nullptr;
    // A refused initialisation must leave the store without a manager, even where the host passed
    // in was a good one, as in the case without options.
    EXPECT_EQ(kcomFailure, part<IZipStore>(store, IID_IZipStore)->getAssetStoreMgr(&kept)) << c.what;
    EXPECT_EQ(nullptr, kept) << c.what;
  }
  // The stores of the loop are gone by now, so a count above zero would be a reference taken from
  // the host and not given back.
  EXPECT_EQ(0u, notAManager.held());
  IAssetStoreMgr* kept = nullptr;
  ASSERT_EQ(kcomSuccess, zipStore()->getAssetStoreMgr(&kept));
  EXPECT_EQ(static_cast<IAssetStoreMgr*>(&manager), kept);
  // getAssetStoreMgr hands out a counted reference that the raw pointer does not release by
  // itself.
  kept->Release();
}

TEST_F(ZipStoreComponent, ModuleAnswers) {
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, plugIn->getUIName(4711, &name));
  EXPECT_EQ("ZIP Store", takeText(name));
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, plugIn->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(1, plugIn->hasSetup());
  int changed = 0;
  EXPECT_EQ(kcomNotImplemented, plugIn->showSetupDialog(&changed));
}

// The refused interfaces at the end of the table include ones that other objects answer:
// IZipAssetAccess comes from an archive's entries and IAssetRef from createAssetRef. Answering
// them on the store would make a caller take it for such an object.
TEST_F(ZipStoreComponent, InterfaceMapHoldsTheStoreInterfacesOnly) {
  struct Case {
    const char* name;
    const _GUID& iid;
    bool answered;
  } cases[] = {
      {"IPlugInModule", IID_IPlugInModule, true},
      {"IFieldSupport", IID_IFieldSupport, true},
      {"IFieldSupport2", IID_IFieldSupport2, true},
      {"IFieldSupport3", IID_IFieldSupport3, true},
      {"IFieldSupport4", IID_IFieldSupport4, true},
      {"IAssetStore", IID_IAssetStore, true},
      {"IAssetStoreInAsset", IID_IAssetStoreInAsset, true},
      {"IZipStore", IID_IZipStore, true},
      {"IODFAssetStore", IID_IODFAssetStore, true},
      {"IOPCAssetStore", IID_IOPCAssetStore, true},
      {"ICDRAssetStore", IID_ICDRAssetStore, true},
      {"IArchiveAssetStore", IID_IArchiveAssetStore, true},
      {"IAssetStore3", IID_IAssetStore3, false},
      {"IAssetStoreInAsset2", IID_IAssetStoreInAsset2, false},
      {"IAssetAccess", IID_IAssetAccess, false},
      {"IArchive", IID_IArchive, false},
      {"IZipAssetAccess", IID_IZipAssetAccess, false},
      {"IAssetRef", IID_IAssetRef, false},
  };
  for (const Case& c : cases) {
    IUnknown* answer = nullptr;
    const tResultCode result = plugIn->QueryInterface(c.iid, reinterpret_cast<void**>(&answer));
    EXPECT_EQ(c.answered ? kcomSuccess : kcomNoInterface, result) << c.name;
    // The pointer must agree with the result code: null whenever the interface is refused.
    EXPECT_EQ(c.answered, answer != nullptr) << c.name;
    // A successful query adds a reference, which would keep the plug-in alive after the fixture
    // lets go of it.
    if (answer) answer->Release();
  }
}

TEST_F(ZipStoreComponent, StoreAnswers) {
  ASSERT_TRUE(python("a.zip", "z.writestr('docs/a.txt', 'alpha')\n"));
  const CInterfacePtr<IAssetStore> store = as<IAssetStore>(IID_IAssetStore);
  const CInterfacePtr<IAssetStoreInAsset> inAsset = as<IAssetStoreInAsset>(IID_IAssetStoreInAsset);
  // Starts at 7 so that the 0 expected below must have been written by the call.
  unsigned relations = 7;
  EXPECT_EQ(kcomSuccess, store->countSupportedRelations(&relations));
  EXPECT_EQ(0u, relations);
  CInterfacePtr<IAssetRef> ref;
  const tAccessRef entryAccess = entry("a.zip", "docs/a.txt");
  // References are made through IAssetStoreInAsset only. The same entry access that is refused
  // here is accepted by the other interface further down.
  EXPECT_EQ(kcomNotImplemented, store->createAssetRef(entryAccess, &ref));
  tAccessRef outer;
  // The archive file itself is not an entry, so there is no reference to make for it, and both out
  // pointers must stay null.
  EXPECT_EQ(kcomNotImplemented, inAsset->createAssetRef(host("a.zip"), &ref, &outer));
  EXPECT_FALSE(ref || outer);
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(entryAccess, &ref, &outer));
  ASSERT_TRUE(ref && outer);
  int same = 0;
  // `outer` is the asset that holds the entry: making a reference splits an entry into its path
  // and the archive around it.
  EXPECT_EQ(kcomSuccess, outer->isSameAsset(host("a.zip"), &same));
  EXPECT_EQ(1, same);
  int stop = 0;
  CInterfacePtr<IAssetAccessCollection> many;
  EXPECT_EQ(kcomFailure, inAsset->browseForMultipleAssets(0, nullptr, outer, &stop, &many));
  tAccessRef one;
  EXPECT_EQ(kcomNotImplemented, inAsset->browseForAsset(0, nullptr, outer, &stop, &one));
  EXPECT_EQ(1, store->canBrowseForAsset(0));
  EXPECT_EQ(0, store->canCreateAssetRef());
  const CInterfacePtr<IFieldSupport> fields = as<IFieldSupport>(IID_IFieldSupport);
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, fields->countFields(&count));
  EXPECT_EQ(12u, count);
  _GUID field;
  // Indexes run from 0, so with 12 fields 11 is the last valid one and 12 is out of range.
  EXPECT_EQ(kcomSuccess, fields->getIndFieldID(11, &field));
  EXPECT_TRUE(field == g_fidPasswordProtected);
  EXPECT_EQ(kcomIndexOutOfRange, fields->getIndFieldID(12, &field));
  unsigned short* master = nullptr;
  EXPECT_EQ(kcomSuccess, as<IFieldSupport3>(IID_IFieldSupport3)->getDefaultMasterCategoryName(&master));
  EXPECT_EQ("$Categories", takeText(master));
}

TEST_F(ZipStoreComponent, OptionsAsTheArchivesSeeThem) {
  makeArchives();
  const std::vector<std::string> all = {"plain.txt", "secret.txt", "later.txt"};
  struct Case {
    const char* what;
    // Options left out of the list have no value, so the store's defaults apply: encoding 20200
    // and encrypted entries not ignored. The case whose reads all fail must end with the same
    // defaults.
    std::vector<std::pair<_GUID, int>> set;
    bool unreadable;
    tMultiByteEncoding encoding;
    int ignoreCrypted;
    std::string name;
    // With encrypted entries ignored, only plain.txt is expected: the listing ends at the
    // encrypted entry, and later.txt behind it does not appear either.
    std::vector<std::string> listed;
  } cases[] = {
      {"none set", {}, false, 20200, 0, "caf\u00e9.txt", all},
      {"ignore encrypted 5", {{kzipOptionIgnoreEncrypted, 5}}, false, 20200, 1, "caf\u00e9.txt", {"plain.txt"}},
      {"cp437 names", {{kzipOptionEncoding, 10437}}, false, 10437, 0, "caf\u251c\u2310.txt", all},
      {"every read fails", {}, true, 20200, 0, "caf\u00e9.txt", all},
  };
  for (const Case& c : cases) {
    COptionsDouble set;
    UnreadableOptions unreadable;
    for (const auto& [key, value] : c.set) set.setInteger(key, value);
    const CInterfacePtr<IPlugInModule> store = freshStore();
    ASSERT_EQ(kcomSuccess, store->initialize(&manager, c.unreadable ? static_cast<IOptions*>(&unreadable) : &set));
    // zipStore() and openParser() work through the fixture's members, so the case's store takes
    // the place of the one from SetUp. `services` must be cleared with it, because zipStore()
    // keeps the first interface it fetched and would go on answering for the former store.
    plugIn = store;
    services = nullptr;
    tMultiByteEncoding encoding = 0;
    // Neither 0 nor 1, so an answer that was never written shows. The option value 5 must come
    // back as 1.
    int ignore = -1;
    EXPECT_EQ(kcomSuccess, zipStore()->getEncoding(&encoding)) << c.what;
    EXPECT_EQ(kcomSuccess, zipStore()->getIgnoreCrypted(&ignore)) << c.what;
    EXPECT_EQ(c.encoding, encoding) << c.what;
    EXPECT_EQ(c.ignoreCrypted, ignore) << c.what;
    std::vector<std::string> names, listed;
    EXPECT_EQ(kcomSuccess, openParser("names.zip", &names)) << c.what;
    EXPECT_EQ(kcomSuccess, openParser("both.zip", &listed)) << c.what;
    EXPECT_EQ(std::vector<std::string>{c.name}, names) << c.what;
    EXPECT_EQ(c.listed, listed) << c.what;
    // Drops the store before this round's options objects go out of scope; the fixture's members
    // would otherwise keep it alive beyond them.
    plugIn = nullptr;
    services = nullptr;
  }
}

TEST_F(ZipStoreComponent, OptionChangeIsSeenByTheNextCall) {
  makeArchives();
  std::vector<std::string> before, after;
  EXPECT_EQ(kcomSuccess, openParser("names.zip", &before));
  // Changes the options object that the running store was initialised with. The second listing
  // must follow it, so the store may not remember the encoding from its first use.
  options.setInteger(kzipOptionEncoding, 10437);
  EXPECT_EQ(kcomSuccess, openParser("names.zip", &after));
  EXPECT_EQ(std::vector<std::string>{"caf\u00e9.txt"}, before);
  EXPECT_EQ(std::vector<std::string>{"caf\u251c\u2310.txt"}, after);
}

TEST_F(ZipStoreComponent, EncryptedEntryWithoutRememberedKeyGetsZeroKey) {
  makeArchives();
  // The entry is read straight from the file, because getDecryptionKey wants the entry record
  // itself and not just its name.
  CZipEntryList list;
  ASSERT_EQ(1, list.initFromStream(fileStream(folder.path("both.zip")), 20200));
  tZipEntry encrypted;
  ASSERT_EQ(1, list.getEntryByName(CXString("secret.txt"), 1, &encrypted));
  // Filled with nonzero values so that an untouched key is not taken for an empty one. Having no
  // key is reported as success with an empty key, so callers must test isEmpty() and not the
  // result code.
  tDecryptionKey key{1, 2, 3};
  EXPECT_EQ(kcomSuccess,
            zipStore()->getDecryptionKey(encrypted, CXString("both.zip"), CXString("secret.txt"), 1, &key));
  EXPECT_TRUE(key.isEmpty());
}

// The store made directly, so that the test can put a key into its
// remembered set as a password dialog would.
TEST_F(ZipStoreComponent, RememberedKeyThatFitsGivesTheEntryKey) {
  makeArchives();
  CZipStore* const direct = static_cast<CZipStore*>(CZipStore::CreateObject());
  ASSERT_NE(nullptr, direct);
  CInterfacePtr<IZipStore> services;
  ASSERT_EQ(kcomSuccess, direct->ExternalQueryInterface(IID_IZipStore, reinterpret_cast<void**>(&services)));
  // Gives up the reference from creation. From here `services` keeps the store alive, and `direct`
  // is a plain pointer that is valid only as long as `services` is.
  direct->ExternalRelease();
  ASSERT_EQ(kcomSuccess, direct->initialize(&manager, &options));
  const std::string encryptedName = "secret.txt";
  // Opens the archive anew on each call, so every read asks the store for a key again and sees the
  // keys remembered by then. The error left by a refused read is cleared before the next step.
  const auto read = [&] {
    tAccessRef archive, access;
    EXPECT_EQ(kcomSuccess, createArchiveAccess(services, host("both.zip"), &archive));
    EXPECT_EQ(kcomSuccess, archiveOf(archive)->getAccessByName(1, CXString(encryptedName.c_str()), &access));
    const std::string bytes = data(access);
    uerResetError();
    return bytes;
  };
  CZipEntryList list;
  ASSERT_EQ(1, list.initFromStream(fileStream(folder.path("both.zip")), 20200));
  tZipEntry encrypted;
  ASSERT_EQ(1, list.getEntryByName(CXString("secret.txt"), 1, &encrypted));
  // The entry's encryption header is random, and a wrong password passes
  // its one check byte once in 256: the wrong key is one that this
  // header refuses.
  tDecryptionKey expected, given;
  std::string wrong = "wrong";
  while (checkDecryptionKey(keyFromPassword(wrong), encrypted, &expected)) wrong += "!";
  EXPECT_EQ("<no data>", read());
  ASSERT_EQ(1, direct->rememberKey(keyFromPassword(wrong)));
  // A remembered key that does not fit must give the same outcome as no key at all, not wrongly
  // decrypted bytes.
  EXPECT_EQ("<no data>", read());
  // The wrong key is still in the set when this one is added, so the read that follows also shows
  // that a key that does not fit does not end the search.
  ASSERT_EQ(1, direct->rememberKey(keyFromPassword("secret")));
  EXPECT_EQ("the secret text", read());
  // Computed again, because the search for a wrong password above passed the same variable to the
  // check. The key the store hands out is compared with the one the check derives for this entry,
  // not with the key made from the password.
  ASSERT_TRUE(checkDecryptionKey(keyFromPassword("secret"), encrypted, &expected));
  EXPECT_EQ(kcomSuccess,
            services->getDecryptionKey(encrypted, CXString("both.zip"), CXString("secret.txt"), 1, &given));
  EXPECT_TRUE(!given.isEmpty() && given.key0 == expected.key0 && given.key1 == expected.key1 &&
              given.key2 == expected.key2);
  // Initialising again forgets the keys.
  ASSERT_EQ(kcomSuccess, direct->initialize(&manager, &options));
  // The same manager and options were passed again and the archive is unchanged, so the forgotten
  // keys alone account for the refusal.
  EXPECT_EQ("<no data>", read());
}

}  // namespace zip_store_test
