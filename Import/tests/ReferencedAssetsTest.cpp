// The assets a document links to, resolved against real files of a
// private folder through the built POSIX file store: the order of the
// links, catalog links kept as URIs, names looked up beside the document,
// a volume of the mount table named by a link, the document itself
// dropped, what the accept callback keeps, and lists that name nothing.
// Web links reach the URL store module when the manager has one (a double,
// as the URL store has no module yet).

#include "CReferencedAssets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "IMultiTypeAsset.h"
#include "PosixFileAsset.h"
#include "TestFolder.h"
#include "UrlStoreDouble.h"
#include "uerErrors.h"

namespace {

// A wrapper whose original is the document.
class CWrapper final : public CAssetAccessStub, public IMultiTypeAsset {
 public:
  explicit CWrapper(IAssetAccess* original) : m_original(original) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IMultiTypeAsset) {
      *out = static_cast<IMultiTypeAsset*>(this);
    } else {
      *out = iid == IID_IUnknown || iid == IID_IAssetAccess ? static_cast<IAssetAccess*>(this) : nullptr;
    }
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getOriginalAsset(IAssetAccess** original) override {
    *original = m_original;
    (*original)->AddRef();
    return kcomSuccess;
  }
  tResultCode getAsFileType(IAssetAccess**, osFileSpec*) override { return kcomNotImplemented; }
  tResultCode getAsOtherType(const _GUID&, void**) override { return kcomNotImplemented; }
  tResultCode closeCachedDataStream() override { return kcomNotImplemented; }

 private:
  IAssetAccess* m_original;
};

std::string pathOf(IAssetAccess* access) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  char path[1024] = {};
  if (access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      file->getPathname(path, sizeof path) != kcomSuccess) {
    return "<no path>";
  }
  return path;
}

struct tResolved {
  tResultCode result = kcomFailure;
  std::vector<std::string> paths;
  std::vector<std::string> uris;
};

// The POSIX file manager with a URL store module, or with none: its
// getModule then fails and raises error 51012, as a manager without the
// module does.
class CManagerWithURLs final : public CPosixFileManager {
 public:
  explicit CManagerWithURLs(CUrlStoreDouble* urls) : m_urls(urls) {}
  tResultCode getModule(const _GUID& classID, IPlugInModule** module) override {
    *module = classID == CLSID_UrlStore ? m_urls : nullptr;
    if (*module) return kcomSuccess;
    uerNoError(51012);
    return kcomFailure;
  }

 private:
  CUrlStoreDouble* const m_urls;
};

// The accesses' paths, and URLs for accesses of the URL store.
std::string placeOf(IAssetAccess* access) {
  const std::string url = urlOf(access);
  return url == "<no URL>" ? pathOf(access) : url;
}

tResolved resolvedThrough(CPosixFileManager& manager, IAssetAccess* document, const std::string& links,
                          int (*accept)(const void*) = nullptr) {
  tResolved out;
  CInterfacePtr<IAssetAccessCollection> collection;
  out.result =
      CReferencedAssets::createAssetAccessCollection(&manager, document, CXString(links.c_str()), &collection, accept);
  if (!collection) return out;
  unsigned count = 0;
  collection->getCount(&count);
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IAssetAccess> access;
    EXPECT_EQ(kcomSuccess, collection->get(i, &access));
    out.paths.push_back(placeOf(access));
  }
  CInterfacePtr<IAssetAccess> past;
  EXPECT_EQ(kcomFailure, collection->get(count, &past));
  CInterfacePtr<IURICollection> uris;
  if (collection->QueryInterface(IID_IURICollection, reinterpret_cast<void**>(&uris)) == kcomSuccess) {
    uris->getCountURIs(&count);
    for (unsigned i = 0; i < count; ++i) {
      CXString uri;
      EXPECT_EQ(kcomSuccess, uris->getURI(i, &uri));
      out.uris.push_back(uri.getUTF8String());
    }
  }
  return out;
}

tResolved resolved(IAssetAccess* document, const std::string& links, int (*accept)(const void*) = nullptr) {
  CPosixFileManager manager;
  return resolvedThrough(manager, document, links, accept);
}

class ReferencedAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    for (const char* name : {"doc.html", "a.png", "b.png", "photo.jpg"}) folder.writeFile(name, "x");
    document = fileAsset(folder.path("doc.html"));
    ASSERT_TRUE(document);
  }
  TestFolder folder;
  CInterfacePtr<IAssetAccess> document;
};

TEST_F(ReferencedAssets, LinksComeLastFirstWithCatalogLinksAsURIs) {
  const tResolved links =
      resolved(document, folder.path("a.png") + "\r\n" + folder.path("b.png") + "\nvelmora://server/catalog/7\n");
  EXPECT_EQ(kcomSuccess, links.result);
  EXPECT_EQ((std::vector<std::string>{folder.path("b.png"), folder.path("a.png")}), links.paths);
  EXPECT_EQ((std::vector<std::string>{"velmora://server/catalog/7"}), links.uris);
}

TEST_F(ReferencedAssets, NamesAreLookedUpBesideTheDocument) {
  const struct {
    const char* link;
    const char* found;  // a file of the folder; null: nothing
  } cases[] = {
      {"C:\\Pictures\\photo.jpg", "photo.jpg"}, {"Server Volume:Pictures:photo.jpg", "photo.jpg"},
      {"/nowhere/at/all/b.png", "b.png"},       {"/nowhere/missing.png", nullptr},
      {"http://example.com/a.png", nullptr},    {"nothing-to-name", nullptr},
      {"photo.jpg", "photo.jpg"},
  };
  for (const auto& c : cases) {
    const tResolved links = resolved(document, c.link);
    EXPECT_EQ(kcomSuccess, links.result) << c.link;
    EXPECT_EQ(c.found ? std::vector<std::string>{folder.path(c.found)} : std::vector<std::string>{}, links.paths)
        << c.link;
  }
}

TEST_F(ReferencedAssets, TheDocumentItselfAndRefusedAccessesAreLeftOut) {
  CWrapper wrapper(document);
  const tResolved self = resolved(&wrapper, folder.path("doc.html") + "\n" + folder.path("a.png"));
  EXPECT_EQ((std::vector<std::string>{folder.path("a.png")}), self.paths);
  const tResolved refused = resolved(document, folder.path("a.png"), [](const void*) { return 0; });
  EXPECT_EQ(kcomSuccess, refused.result);
  EXPECT_TRUE(refused.paths.empty());
  EXPECT_TRUE(resolved(document, "").paths.empty());
}

// "proc" is the last component of a mount point in every Linux mount
// table; a link naming it as a volume reaches the file below it.
TEST_F(ReferencedAssets, AVolumeOfTheMountTableIsJoinedWithTheRestOfTheLink) {
  EXPECT_EQ((std::vector<std::string>{"/proc/sys/kernel/ostype"}), resolved(document, "proc:sys:kernel:ostype").paths);
  EXPECT_TRUE(resolved(document, "no-such-volume-here:nothing").paths.empty());
}

TEST_F(ReferencedAssets, SeparatorsAndOverLongPathsGiveAnEmptyCollection) {
  const std::string longName(5000, 'a');
  const std::string cases[] = {
      "\r\n\r\n\n\r\r",
      "/" + longName + "/photo.png",
      folder.path(longName),
      "C:\\" + std::string(3000, '\\'),
      "\\\\server\\share\\" + longName,
      "Volume:" + longName + ":" + longName,
      longName,
  };
  for (const std::string& links : cases) {
    const tResolved found = resolved(document, links);
    EXPECT_EQ(kcomSuccess, found.result) << links.substr(0, 40);
    EXPECT_TRUE(found.paths.empty()) << links.substr(0, 40);
    EXPECT_TRUE(found.uris.empty()) << links.substr(0, 40);
  }
}

// A web link becomes an access of the URL store pointed at it, in the
// order of the other links; one the store cannot reach, or any web link
// when there is no URL store, is left out as a link that does not resolve,
// and the errors of those attempts are not left pending.
TEST_F(ReferencedAssets, WebLinksBecomeAccessesOfTheURLStoreWhenThereIsOne) {
  const std::string links = "http://127.0.0.1:8080/a.pdf\n" + folder.path("a.png") +
                            "\nftp://files.example/b.png\nhttp://unreachable.example/c.pdf";
  CUrlStoreDouble urls("http://127.0.0.1:");
  const struct {
    const char* name;
    CUrlStoreDouble* store;
    std::vector<std::string> found;
  } cases[] = {
      {"with a URL store", &urls, {folder.path("a.png"), "http://127.0.0.1:8080/a.pdf"}},
      {"without one", nullptr, {folder.path("a.png")}},
  };
  unsigned pending = 0;
  {
    // Outside the collection the failures are errors that stay pending.
    CManagerWithURLs manager(nullptr);
    IPlugInModule* none = nullptr;
    EXPECT_EQ(kcomFailure, manager.getModule(CLSID_UrlStore, &none));
    uerGetError(&pending);
    EXPECT_EQ(51012u, pending);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uerResetError();
    CManagerWithURLs manager(c.store);
    const tResolved found = resolvedThrough(manager, document, links);
    EXPECT_EQ(kcomSuccess, found.result);
    EXPECT_EQ(c.found, found.paths);
    uerGetError(&pending);
    EXPECT_EQ(0u, pending);
  }
}

}  // namespace
