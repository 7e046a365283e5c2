// The asset object through the manager's createAsset, over the reference
// stores (ReferenceStores.h) and real files in a private folder: levels
// from list packs and from accesses, the saved forms, resolving and its
// errors, and the restricted asset folders of a server.

#include "AssetObjTestSupport.h"

namespace {

TEST_F(AssetObjTest, ListPacksLoadTheirLevelsInOrderAndSaveOneRecordPerStoreAndLevel) {
  struct tCase {
    const char* name;
    std::vector<tRecord> records;
    const char* counts;
    const char* saved;
  };
  const tCase cases[] = {
      {"levels 0 and 2 load level 0 only", {{kFileRefStore, 0, "/a"}, {kPageRefStore, 2, "1"}}, "1", "F:0:/a:T"},
      {"the later reference of a store replaces the earlier, after the others",
       {{kFileRefStore, 0, "/a"}, {kSecondFileRefStore, 0, "/b"}, {kFileRefStore, 0, "/c"}},
       "3",
       "S:0:/b F:0:/c:T"},
      {"a record of a store not loaded is passed over, its level kept",
       {{kUnloadedStore, 0, "/x"}, {kFileRefStore, 1, "/y"}},
       "0,1",
       "F:1:/y:T"},
      {"an empty list has no levels", {}, "", ""},
  };
  withAssets({}, [&](tAssets& assets) {
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.name);
      CInterfacePtr<IAsset> asset = assets.loaded(c.records);
      EXPECT_EQ(c.counts, levelCounts(asset));
      EXPECT_EQ(c.saved, describe(savedPack(asset)));
    }
  });
}

TEST_F(AssetObjTest, AnAccessBecomesOneLevelPerContainerFromTheActiveStores) {
  withAssets({{"Off", tModuleStates{{kFileRefStore, 0}, {kSecondFileRefStore, 0}, {kPageRefStore, 0}}, {}, {}}},
             [](tAssets& assets) {
               const std::string doc = (assets.folder / "doc.pdf").string();
               CInterfacePtr<IAsset> file = assets.newAsset();
               ASSERT_EQ(0, file->setAccess(assets.file(doc)));
               EXPECT_EQ(fileRecords(assets.manager, doc), describe(savedPack(file)));

               CInterfacePtr<IAsset3> page;
               ASSERT_EQ(0, assets.newAsset()->QueryInterface(IID_IAsset3, reinterpret_cast<void**>(&page)));
               ASSERT_EQ(0, page->setAccess(assets.page(doc, 3), 0));
               CInterfacePtr<IAsset> pageAsset;
               ASSERT_EQ(0, page->QueryInterface(IID_IAsset, reinterpret_cast<void**>(&pageAsset)));
               EXPECT_EQ("2,1", levelCounts(pageAsset));
               EXPECT_EQ(fileRecords(assets.manager, doc) + " P:1:3", describe(savedPack(pageAsset)));

               // addAssetRef makes level 0 and then joins it.
               CInterfacePtr<IAsset> added = assets.newAsset();
               for (unsigned index : {0u, 1u}) {
                 CInterfacePtr<IAssetRef> ref;
                 ASSERT_EQ(0, pageAsset->getIndAssetRef(0, index, &ref));
                 ASSERT_EQ(0, added->addAssetRef(ref));
               }
               EXPECT_EQ("2", levelCounts(added));
               CInterfacePtr<IAssetRef> none;
               EXPECT_EQ(kcomFailure, added->getIndAssetRef(0, 2, &none));
               EXPECT_EQ(6u, takeError());
               EXPECT_EQ(kcomFailure, added->getIndAssetRef(1, 0, &none));
               EXPECT_EQ(6u, takeError());

               // With every store off nothing describes the file.
               CInterfacePtr<IAsset> off = assets.newAsset(assets.session->manager("Off"));
               EXPECT_EQ(kcomFailure, off->setAccess(assets.file(doc)));
               EXPECT_EQ(86u, takeError());
             });
}

TEST_F(AssetObjTest, TheStreamPackAndDOMFormsRoundTripAndARecordIsReplacedInPlace) {
  withAssets({}, [](tAssets& assets) {
    const std::string doc = (assets.folder / "doc.pdf").string();
    CInterfacePtr<IAsset> asset =
        assets.loaded({{kFileRefStore, 0, doc}, {kSecondFileRefStore, 0, doc}, {kPageRefStore, 1, "2"}});
    const std::string original = describe(savedPack(asset));

    CInterfacePtr<IAsset> fromStream = assets.loaded({});
    CInterfacePtr<IDataStream> stream = newStream();
    ASSERT_EQ(0, asset->saveToStream(stream));
    ASSERT_EQ(0, fromStream->loadFromStream(stream));
    EXPECT_EQ(original, describe(savedPack(fromStream)));

    CInterfacePtr<IDOMImplementation> dom;
    CInterfacePtr<IDOMDocument> document;
    ASSERT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CDOMImplementation, IID_IDOMImplementation,
                                                     reinterpret_cast<void**>(&dom)));
    ASSERT_EQ(0, dom->createDocument(CXString(), CXString("assets"), nullptr, &document));
    CInterfacePtr<IAsset2> saver, loader;
    ASSERT_EQ(0, asset->QueryInterface(IID_IAsset2, reinterpret_cast<void**>(&saver)));
    CInterfacePtr<IAsset> fromDOM = assets.newAsset();
    ASSERT_EQ(0, fromDOM->QueryInterface(IID_IAsset2, reinterpret_cast<void**>(&loader)));
    CInterfacePtr<IDOMNode> node;
    ASSERT_EQ(0, saver->saveToNewDOMNode(document, &node));
    ASSERT_EQ(0, loader->loadFromDOMNode(node));
    EXPECT_EQ(original, describe(savedPack(fromDOM)));

    // The second reference of level 0 becomes that of another asset's.
    CInterfacePtr<IAsset2> other;
    ASSERT_EQ(0, assets.loaded({{kFileRefStore, 0, "/x"}, {kPageRefStore, 0, "7"}})
                     ->QueryInterface(IID_IAsset2, reinterpret_cast<void**>(&other)));
    CInterfacePtr<IDOMNode> record;
    ASSERT_EQ(0, other->saveIndAssetRefToNewDOMNode(0, 1, document, &record));
    ASSERT_EQ(0, saver->loadIndAssetRefFromDOMNode(0, 1, record));
    EXPECT_EQ("F:0:" + doc + ":T P:0:7 P:1:2", describe(savedPack(asset)));
    EXPECT_EQ(kcomFailure, saver->saveIndAssetRefToNewDOMNode(1, 1, document, &record));

    CInterfacePtr<IAsset5> tagged;
    ASSERT_EQ(0, asset->QueryInterface(IID_IAsset5, reinterpret_cast<void**>(&tagged)));
    EXPECT_EQ(0, tagged->loadFromAssetTag(nullptr));
    EXPECT_EQ("F:0:" + doc + ":T P:0:7 P:1:2", describe(savedPack(asset)));
  });
}

TEST_F(AssetObjTest, AnAssetSavedIntoAContainerBecomesItsNextLevel) {
  withAssets({}, [](tAssets& assets) {
    const std::string doc = (assets.folder / "doc.pdf").string();
    CInterfacePtr<IAsset> container = assets.newAsset();
    ASSERT_EQ(0, container->setAccess(assets.file(doc)));
    CInterfacePtr<IAsset> inner = assets.loaded({{kPageRefStore, 0, "4"}});
    CInterfacePtr<IAsset4> saver;
    ASSERT_EQ(0, inner->QueryInterface(IID_IAsset4, reinterpret_cast<void**>(&saver)));
    CInterfacePtr<IDataStream> stream = newStream();
    ASSERT_EQ(0, saver->saveToStream(static_cast<IAsset*>(container), stream));
    CInterfacePtr<IAsset> combined = assets.newAsset();
    ASSERT_EQ(0, combined->loadFromStream(stream));
    EXPECT_EQ(fileRecords(assets.manager, doc) + " P:1:4", describe(savedPack(combined)));
    CInterfacePtr<IAssetAccess> page;
    ASSERT_EQ(0, combined->getAccess(0, &page));
    EXPECT_EQ("page 4", nameOf(page));

    // Without levels: alone an empty list, into a container a failure.
    CInterfacePtr<IAsset> empty = assets.newAsset();
    EXPECT_EQ("", describe(savedPack(empty)));
    CInterfacePtr<IAsset4> emptySaver;
    ASSERT_EQ(0, empty->QueryInterface(IID_IAsset4, reinterpret_cast<void**>(&emptySaver)));
    EXPECT_EQ(kcomFailure, emptySaver->saveToStream(static_cast<IAsset*>(container), newStream()));
    takeError();
  });
}

TEST_F(AssetObjTest, ResolvingNamesWhyNoAccessCameBack) {
  withAssets({{"FileOff", tModuleStates{{kFileRefStore, 0}}, {}, {}}}, [](tAssets& assets) {
    const std::string doc = (assets.folder / "doc.pdf").string();
    CInterfacePtr<IAssetAccess> access;
    EXPECT_EQ(kcomFailure, assets.newAsset()->getAccess(0, &access));
    EXPECT_EQ(90u, takeError());
    EXPECT_EQ(kcomFailure, assets.loaded({{kPageRefStore, 0, "1"}})->getAccess(0, &access));
    EXPECT_EQ(2008u, takeError());

    CInterfacePtr<IAsset> offAsset = assets.newAsset(assets.session->manager("FileOff"));
    CInterfacePtr<IDataStream> stream = newStream();
    ASSERT_EQ(1, CPackUtils::writePackToDataStream(refListOf({{kFileRefStore, 0, doc}}), stream));
    ASSERT_EQ(0, offAsset->loadFromStream(stream));
    EXPECT_EQ(kcomFailure, offAsset->getAccess(0, &access));
    EXPECT_EQ("Reference File Store", pendingErrorParam());
    EXPECT_EQ(93u, takeError());

    // A level resolves inside the access of the level before it.
    CInterfacePtr<IAsset> page = assets.loaded({{kSecondFileRefStore, 0, doc}, {kPageRefStore, 1, "5"}});
    ASSERT_EQ(0, page->getAccess(0, &access));
    EXPECT_EQ("page 5", nameOf(access));
    CInterfacePtr<IAssetAccessInAsset> inAsset;
    CInterfacePtr<IAssetAccess> host;
    ASSERT_EQ(0, access->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)));
    ASSERT_EQ(0, inAsset->getHostAssetAccess(&host));
    EXPECT_EQ("doc.pdf", nameOf(host));

    int same = 0;
    EXPECT_EQ(kcomNotImplemented, assets.newAsset()->isSameAsset(assets.newAsset(), tAssetResolvingMode(2), &same));
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(0, assets.loaded({{kFileRefStore, 0, doc}})
                     ->isSameAsset(assets.loaded({{kSecondFileRefStore, 0, doc}}), tAssetResolvingMode(0), &same));
    EXPECT_EQ(1, same);
  });
}

TEST_F(AssetObjTest, AServerHandsOutOnlyFilesInsideItsRestrictedFoldersInCanonicalForm) {
  struct tCase {
    const char* name;
    bool server;
    std::vector<std::string> folders;  // below the private folder
    std::string asset;                 // below the private folder; "page" for a page
    bool allowed;
  };
  const tCase cases[] = {
      {"an empty folder list refuses every file", true, {}, "Assets/a.jpg", false},
      {"the listed folder itself", true, {"Assets"}, "Assets", true},
      {"a file in it", true, {"Assets"}, "Assets/a.jpg", true},
      {"a file in it, the folder listed with its slash", true, {"Assets/"}, "Assets/a.jpg", true},
      {"a file yet to be made in it", true, {"Assets"}, "Assets/new/b.jpg", true},
      {"a sibling whose name begins alike", true, {"Assets"}, "AssetsOld/a.jpg", false},
      {"climbing out through ..", true, {"Assets"}, "Assets/../secret/x", false},
      {"a link inside to a file outside", true, {"Assets"}, "Assets/link", false},
      {"a folder listed through a link", true, {"AssetsLink"}, "Assets/a.jpg", true},
      {"a page is no POSIX file", true, {}, "page", true},
      {"a client checks nothing", false, {}, "AssetsOld/a.jpg", true},
  };
  withAssets({}, [&](tAssets& assets) {
    const fs::path& root = assets.folder;
    for (const char* folder : {"Assets", "AssetsOld", "secret"}) fs::create_directory(root / folder);
    for (const char* file : {"Assets/a.jpg", "AssetsOld/a.jpg", "secret/x"}) std::ofstream(root / file) << "x";
    fs::create_symlink(root / "secret" / "x", root / "Assets" / "link");
    fs::create_directory_symlink(root / "Assets", root / "AssetsLink");
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.name);
      setServerProduct(c.server);
      CPrefs prefs;
      CInterfacePtr<IPack> folders;
      ASSERT_EQ(0, createListPackInstance(&folders));
      for (const std::string& folder : c.folders) folders->appendString(CXString((root / folder).string().c_str()));
      if (c.server) {
        ASSERT_EQ(1, prefs.setPrefBool(kRestrictAssetFoldersKey, 1));
        if (c.folders.empty())
          prefs.prefDeleteValue(kprefRestrictedAssetFoldersKey);
        else
          ASSERT_EQ(1, prefs.setPrefPack(kprefRestrictedAssetFoldersKey, folders));
      }
      CInterfacePtr<IAssetAccess> access =
          c.asset == "page" ? assets.page((root / "doc.pdf").string(), 1) : assets.file((root / c.asset).string());
      EXPECT_EQ(c.allowed ? 1 : 0, CAssetObj::checkRestrictedAssetFolders(access));
      EXPECT_EQ(c.allowed ? 0u : 27u, takeError());
    }

    // Resolving passes over a reference whose file lies outside.
    setServerProduct(true);
    CPrefs prefs;
    CInterfacePtr<IPack> folders;
    ASSERT_EQ(0, createListPackInstance(&folders));
    folders->appendString(CXString((root / "Assets").string().c_str()));
    ASSERT_EQ(1, prefs.setPrefPack(kprefRestrictedAssetFoldersKey, folders));
    CInterfacePtr<IAssetAccess> access;
    ASSERT_EQ(0, assets
                     .loaded({{kFileRefStore, 0, (root / "secret/x").string()},
                              {kSecondFileRefStore, 0, (root / "Assets/a.jpg").string()}})
                     ->getAccess(0, &access));
    EXPECT_EQ("a.jpg", nameOf(access));
    takeError();
  });
}

}  // namespace
