// What the tests of the plug-in's store and filter share: both created
// through the component registry from the built module, presentations as
// files of the built POSIX store or as entries of a container (a ZIP entry
// or not) with dates of the test's choosing, and the POSIX store tests'
// recording information object that also adds categories.

#ifndef PPT_TESTS_PPT_STORE_TEST_SUPPORT_H
#define PPT_TESTS_PPT_STORE_TEST_SUPPORT_H

#include <string>
#include <utility>
#include <vector>

#include "COrvanCOM.h"
#include "CategoryRecording.h"
#include "FieldIdentifiers.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "IPowerPointAssetRef.h"
#include "IZipAssetAccess.h"
#include "PptStoreTestAssets.h"
#include "TestErrors.h"
#include "comRegistry.h"
#include "osFileSpec.h"

// A presentation inside a container: its bytes and name (CContainerAsset),
// dates the test chooses and, when it has a path, an entry of a ZIP
// archive at that path.
class CPresentationEntry final : public CAssetAccessStub, public IZipAssetAccess, public IAssetAccessInAsset {
 public:
  CPresentationEntry(std::string name, std::string bytes, u32 created, u32 modified, std::string zipPath = "")
      : m_data(std::move(name), std::move(bytes)), m_created(created), m_modified(modified),
        m_zipPath(std::move(zipPath)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IZipAssetAccess && !m_zipPath.empty()) {
      *out = static_cast<IZipAssetAccess*>(this);
    } else if (iid == IID_IAssetAccessInAsset) {
      *out = static_cast<IAssetAccessInAsset*>(this);
    } else {
      *out = iid == IID_IUnknown || iid == IID_IAssetAccess ? static_cast<IAssetAccess*>(this) : nullptr;
    }
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  int hasDataStream() override { return 0; }
  tResultCode getNameInContainer(unsigned short** name) override { return m_data.getNameInContainer(name); }
  tResultCode getFileNameExtension(unsigned short** extension) override {
    return m_data.getFileNameExtension(extension);
  }
  tResultCode getDataStream(int mode, IDataStream** out) override { return m_data.getDataStream(mode, out); }
  tResultCode isSameAsset(IAssetAccess* other, int* same) override {
    *same = other == static_cast<IAssetAccess*>(this);
    return kcomSuccess;
  }
  tResultCode getAssetDates(unsigned* created, unsigned* modified) override {
    *created = m_created;
    *modified = m_modified;
    return kcomSuccess;
  }

  // ---- IZipAssetAccess: only the path.
  tResultCode isCrypted(int*) override { return kcomNotImplemented; }
  tResultCode getSizes(u64*, u64*) override { return kcomNotImplemented; }
  tResultCode getPathname(u16** path) override { return comResultOf(CXString(m_zipPath.c_str()).getNewUString(path)); }
  tResultCode getComment(u16**) override { return kcomNotImplemented; }
  tResultCode getHostAsset(IAssetAccess**) override { return kcomNotImplemented; }

  // ---- IAssetAccessInAsset: the archive is not at hand.
  tResultCode getHostAssetAccess(IAssetAccess**) override { return kcomFailure; }

 private:
  CContainerAsset m_data;
  const u32 m_created, m_modified;
  const std::string m_zipPath;
};

// The store and the filter of the built plug-in, the store initialised
// with the copying manager.
class PptPlugInTest : public PptFilesTest {
 protected:
  void SetUp() override {
    PptFilesTest::SetUp();
    uerResetError();
    for (const char* path : {PPT_STORE_MODULE, POSIX_FILE_STORE_MODULE}) {
      const osFileSpec module(path);
      ASSERT_EQ(1, comregRegisterModule(&module));
    }
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PptStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&store)));
    ASSERT_EQ(kcomSuccess, store->QueryInterface(IID_IAssetStoreInAsset, reinterpret_cast<void**>(&inAsset)));
    CInterfacePtr<IPlugInModule> plugIn;
    ASSERT_EQ(kcomSuccess, store->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&plugIn)));
    ASSERT_EQ(kcomSuccess, plugIn->initialize(&manager, nullptr));
  }
  void TearDown() override {
    inAsset = nullptr;
    store = nullptr;
    PptFilesTest::TearDown();
  }

  // Every slide `presentation` holds, through the store's parser.
  std::vector<tAssetRef> slidesOf(IAssetAccess* presentation) {
    std::vector<tAssetRef> found;
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, inAsset->openAssetParser(presentation, &parser));
    if (!parser) return found;
    tAssetRef slide;
    _GUID relation = NULL_GUID;
    while (parser->getNextRelatedAsset(&slide, &relation) == kcomSuccess) {
      EXPECT_EQ(ID_AssetRelationContains, relation);
      found.push_back(slide);
      slide = nullptr;
    }
    return found;
  }

  CCopyingManager manager;
  CInterfacePtr<IAssetStore> store;
  CInterfacePtr<IAssetStoreInAsset> inAsset;
};

#endif  // PPT_TESTS_PPT_STORE_TEST_SUPPORT_H
