// The store component: the description and folder categories of cataloged
// URL assets, the upload action, and the plug-in built from the units as
// the component registry creates it by class ID.

#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "TestPaths.h"
#include "URLAssetRef.h"
#include "URLCommonUtils.h"
#include "UrlStoreTestSupport.h"
#include "comRegistry.h"

namespace {

TEST_F(UrlStoreTest, CatalogingFillsTheURLFieldsAndFolderCategories) {
  server.file("/a/b/c.jpg", "12345");
  tAccessRef file = access("http://me:pw@h/a/b/c.jpg");
  UrlInformationDouble information;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(file, &information));
  const struct {
    const _GUID& field;
    const char* value;
  } fields[] = {
      {g_fidURLProtocolName, "text http"},
      {g_fidURLHostName, "text h"},
      {g_fidServerName, "text h"},
      {g_fidURLFolderName, "text a/b"},
      {g_fidFolderName, "text a/b"},
      {g_fidURLFileName, "text c.jpg"},
      {g_fidAssetName, "text c.jpg"},
      {g_fidAssetModificationID, "text 0"},
      {g_fidAssetDataSize, "int 5"},
      {g_fidAssetDataSize64Bit, "int64 5"},
      {g_fidAssetModificationDate, "date 1700000000"},
      {g_fidAssetCreationDate, "date 1700000000"},
      {g_fidURLExpires, "date 0"},
      {g_fidURLContentType, "<unset>"},
  };
  for (const auto& f : fields) EXPECT_EQ(f.value, information.value(f.field)) << CXString(f.field).getUTF8String();
  // The identifier of the URL with masked password and without query.
  const std::string masked = "http://me:*****@h:80/a/b/c.jpg";
  EXPECT_EQ("int " + std::to_string(int(CRC32(masked.data(), unsigned(masked.size())))),
            information.value(g_fidAlmostUniqueAssetID));

  EXPECT_EQ((std::vector<std::string>{"0>http://=http://", "1>http://h=h", "2>http://h/a=a", "3>http://h/a/b=b"}),
            information.urlCategories);
  EXPECT_EQ("int 4", information.value(g_fidCategories));

  // A second file of the same folder finds its category at once.
  server.file("/a/b/d.jpg");
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(access("http://h/a/b/d.jpg"), &information));
  EXPECT_EQ(4u, information.urlCategories.size());
  // One in a sibling folder makes only its own level.
  server.file("/a/e/f.jpg");
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(access("http://h/a/e/f.jpg"), &information));
  EXPECT_EQ("3>http://h/a/e=e", information.urlCategories.back());
  EXPECT_EQ("int 5", information.value(g_fidCategories));
}

TEST_F(UrlStoreTest, RootFilesLeaveTheFolderUnset) {
  server.file("/top.jpg");
  UrlInformationDouble information;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(access("ftp://h/top.jpg"), &information));
  EXPECT_EQ("text ftp", information.value(g_fidURLProtocolName));
  EXPECT_EQ("<unset>", information.value(g_fidURLFolderName));
  EXPECT_EQ("<unset>", information.value(g_fidFolderName));
  EXPECT_EQ((std::vector<std::string>{"0>ftp://=ftp://", "1>ftp://h=h"}), information.urlCategories);
}

TEST_F(UrlStoreTest, CategoriesOnlyWhereTheInformationTakesThem) {
  server.file("/a/c.jpg");
  UrlInformationDouble refusing;
  refusing.refuse(g_fidCategories);
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(access("http://h/a/c.jpg"), &refusing));
  EXPECT_TRUE(refusing.urlCategories.empty());
  UrlInformationDouble unset;
  unset.withoutFolderCategories = true;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(access("http://h/a/c.jpg"), &unset));
  EXPECT_TRUE(unset.urlCategories.empty());
  EXPECT_EQ("<unset>", unset.value(g_fidCategories));
  // Another store's access is not described.
  UrlInformationDouble other;
  CTestUnknown foreign;
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(reinterpret_cast<IAssetAccess*>(&foreign), &other));
  EXPECT_TRUE(other.values.empty());
}

class UrlUploadTest : public UrlStoreTest {
 protected:
  // Parameters naming the folder `url` by its saved reference.
  CInterfacePtr<IPackSDK> target(const std::string& url) {
    CInterfacePtr<IAssetRef> ref;
    EXPECT_EQ(kcomSuccess, store->createAssetRef(access(url), &ref));
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    EXPECT_EQ(kcomSuccess, ref->saveToStream(stream));
    std::string bytes = streamBytes(stream);
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
    CInterfacePtr<IPackSDK> parameters;
    EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&parameters)));
    EXPECT_EQ(kcomSuccess,
              parameters->putByteArray(CUrlStore::kTargetFolderKey, reinterpret_cast<unsigned char*>(bytes.data()),
                                       unsigned(bytes.size())));
    return parameters;
  }
};

TEST_F(UrlUploadTest, EmptySourcesEmptyTheResults) {
  AccessListDouble sources;
  AccessListDouble results;
  server.file("/stale.jpg");
  results.accesses.push_back(access("http://h/stale.jpg"));
  EXPECT_EQ(kcomSuccess, store->doAssetAction(&sources, nullptr, 0, &results));
  EXPECT_TRUE(results.accesses.empty());
}

TEST_F(UrlUploadTest, UploadsIntoTheFolderAndStopsAtTheFirstFailure) {
  server.folder("/in/");
  server.file("/src/one.txt", "1");
  server.file("/src/two.txt", "2");
  server.file("/src/three.txt", "3");
  AccessListDouble sources;
  for (const char* url : {"http://h/src/one.txt", "http://h/src/two.txt", "http://h/src/three.txt"}) {
    sources.accesses.push_back(access(url));
  }
  AccessListDouble results;
  const CInterfacePtr<IPackSDK> parameters = target("http://h/in/");
  // The empty file of the second is made; its upload of data fails.
  server.refuseUpload = "/in/two.txt";
  server.requests.clear();
  EXPECT_EQ(kcomFailure, store->doAssetAction(&sources, parameters, 0, &results));
  ASSERT_EQ(1u, results.accesses.size());
  EXPECT_EQ("http://h:80/in/one.txt", urlOf(results.accesses[0]));
  EXPECT_EQ("1", server.entries["/in/one.txt"].data);
  EXPECT_EQ(2, server.count("put /in/two.txt"));
  EXPECT_EQ("delete /in/two.txt", server.requests.back());
  EXPECT_FALSE(server.entries.count("/in/two.txt"));
  EXPECT_EQ(0, server.count("exists /in/three.txt"));
}

TEST_F(UrlUploadTest, ParametersWithoutTheFolderFail) {
  AccessListDouble sources;
  server.file("/src/one.txt", "1");
  sources.accesses.push_back(access("http://h/src/one.txt"));
  CInterfacePtr<IPack> pack;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
  CInterfacePtr<IPackSDK> parameters;
  ASSERT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&parameters)));
  uerResetError();
  EXPECT_EQ(kcomFailure, store->doAssetAction(&sources, parameters, 0, nullptr));
  EXPECT_EQ(51012u, takeError());
}

// ---- The built plug-in, created by class ID.

class UrlStorePlugInTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    const osFileSpec module(URL_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_UrlStore, IID_IPlugInModule,
                                                               reinterpret_cast<void**>(&plugIn)));
  }
  void TearDown() override {
    plugIn = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }
  template <class Interface>
  CInterfacePtr<Interface> as(const _GUID& iid) {
    CInterfacePtr<Interface> answer;
    EXPECT_EQ(kcomSuccess, plugIn->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
    return answer;
  }

  UrlManagerDouble manager;
  COptionsDouble options;
  CInterfacePtr<IPlugInModule> plugIn;
};

TEST_F(UrlStorePlugInTest, IdentityAndFields) {
  ASSERT_EQ(kcomSuccess, plugIn->initialize(&manager, &options));
  unsigned version = 0;
  ASSERT_EQ(kcomSuccess, plugIn->getVersion(&version));
  EXPECT_EQ(2u, version);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, plugIn->getUIName(0, &name));
  EXPECT_EQ("URL Store", takeText(name));
  EXPECT_EQ(1, plugIn->hasSetup());
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, as<IFieldSupport>(IID_IFieldSupport)->countFields(&count));
  EXPECT_EQ(18u, count);
  unsigned flags = 0;
  ASSERT_EQ(kcomSuccess, as<IFieldSupport2>(IID_IFieldSupport2)->getFieldFlags(g_fidFolderName, &flags));
  EXPECT_EQ(0x22Fu, flags);
  ASSERT_EQ(kcomSuccess, as<IFieldSupport3>(IID_IFieldSupport3)->getDefaultMasterCategoryName(&name));
  EXPECT_EQ("$Sources", takeText(name));
  int has = 1;
  ASSERT_EQ(kcomSuccess, as<IParametersDialog>(IID_IParametersDialog)->hasParametersDialog(&has));
  EXPECT_EQ(0, has);
  _GUID classID = {};
  CInterfacePtr<IAssetRef> ref;
  CInterfacePtr<IDataStream> empty;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&empty));
  as<IAssetStore>(IID_IAssetStore)->createAssetRefFromStream(empty, &ref);
  ASSERT_TRUE(ref);
  ASSERT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&classID));
  EXPECT_EQ(CLSID_UrlStore, classID);
}

TEST_F(UrlStorePlugInTest, AccessesOfTheURLKindOnly) {
  ASSERT_EQ(kcomSuccess, plugIn->initialize(&manager, &options));
  const CInterfacePtr<IAssetStore> store = as<IAssetStore>(IID_IAssetStore);
  tAccessRef access;
  EXPECT_EQ(kcomNoInterface, store->createAssetAccess(IID_IAssetAccess, 0, &access));
  int can = 1;
  CTestUnknown object;
  ASSERT_EQ(kcomSuccess, store->canConvertToAssetAccessCollection(&object, &can));
  EXPECT_EQ(0, can);
  CInterfacePtr<IAssetAccessCollection> converted;
  EXPECT_EQ(kcomSuccess, store->convertToAssetAccessCollection(&object, &converted));
  EXPECT_FALSE(converted);
  ASSERT_EQ(kcomSuccess, store->createAssetAccess(IID_IURLAssetAccess, 0, &access));
  CInterfacePtr<IURLAssetAccess> url;
  ASSERT_EQ(kcomSuccess, access->QueryInterface(IID_IURLAssetAccess, reinterpret_cast<void**>(&url)));
  CXString text("not empty");
  ASSERT_EQ(kcomSuccess, url->getURL(&text));
  EXPECT_TRUE(text.isEmpty());
}

TEST_F(UrlStorePlugInTest, NoBrowsing) {
  ASSERT_EQ(kcomSuccess, plugIn->initialize(&manager, &options));
  const CInterfacePtr<IAssetStore> store = as<IAssetStore>(IID_IAssetStore);
  EXPECT_EQ(1, store->canBrowseForAsset(0));
  EXPECT_EQ(1, store->canBrowseForMultipleAssets(0));
  const struct {
    unsigned flags;
    unsigned single;
    unsigned multiple;
  } cases[] = {{0, 1, 1}, {1, 1, 1003}, {2, 1, 1}, {4, 1, 1}};
  for (const auto& c : cases) {
    tAccessRef access;
    EXPECT_EQ(kcomFailure, store->browseForAsset(c.flags, nullptr, &access));
    EXPECT_EQ(c.single, takeError()) << c.flags;
    CInterfacePtr<IAssetAccessCollection> assets;
    EXPECT_EQ(kcomFailure, store->browseForMultipleAssets(c.flags, nullptr, &assets));
    EXPECT_EQ(c.multiple, takeError()) << c.flags;
  }
}

TEST_F(UrlStorePlugInTest, DisplayStringNeverShowsThePassword) {
  ASSERT_EQ(kcomSuccess, plugIn->initialize(&manager, &options));
  unsigned short* kind = nullptr;
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess,
            loadedReference(as<IAssetStore>(IID_IAssetStore), referenceRecord("ftp://me:secret@h/a/b.jpg?x", 20200))
                ->getDisplayString(&kind, &text));
  EXPECT_EQ("URL", takeText(kind));
  EXPECT_EQ("ftp://me:*****@h:21/a/b.jpg?x", takeText(text));
}

TEST_F(UrlStorePlugInTest, TheOwnerMustBeTheManager) {
  CTestUnknown stranger;
  EXPECT_EQ(kcomFailure, plugIn->initialize(&stranger, &options));
}

}  // namespace
