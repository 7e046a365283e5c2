// The assets the tests of the presentation document, the file paths and
// the application wrapper work on: files of the built POSIX file store, an
// asset of a test container store that has data but no path, and an
// asset-store manager whose temporary copies the POSIX store makes, as the
// real manager has its stores make them.

#ifndef PPT_TESTS_PPT_STORE_TEST_ASSETS_H
#define PPT_TESTS_PPT_STORE_TEST_ASSETS_H

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "AssetAccessStub.h"
#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "CompoundFileBuilder.h"
#include "IDataStream.h"
#include "IPowerPointAssetAccess.h"
#include "InstalledLocales.h"
#include "ModuleIdentity.h"
#include "PosixFileAsset.h"
#include "PowerPointApp.h"
#include "PresentationReading.h"
#include "TestFolder.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

typedef CInterfacePtr<IAssetAccess> tAssetRef;

// An entry of a container: a name and bytes, and no file behind them.
// `failingStream` gives a stream whose reads fail.
class CContainerAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  CContainerAsset(std::string name, std::string bytes)
      : CTestCounted(IID_IAssetAccess), m_name(std::move(name)), m_bytes(std::move(bytes)) {}

  int hasDataStream() override { return 0; }
  tResultCode getNameInContainer(unsigned short** name) override {
    return comResultOf(CXString(m_name.c_str()).getNewUString(name));
  }
  tResultCode getFileNameExtension(unsigned short** extension) override {
    return comResultOf(CXString("ppt").getNewUString(extension));
  }
  tResultCode getDataStream(int mode, IDataStream** out) override {
    if (mode != 0 || createMemoryStreamInstance(out) != kcomSuccess) return kcomFailure;
    if ((*out)->write(m_bytes.data(), m_bytes.size()) == kcomSuccess && (*out)->setPos(0) == kcomSuccess) {
      return kcomSuccess;
    }
    (*out)->Release();
    *out = nullptr;
    return kcomFailure;
  }
  tResultCode isSameAsset(IAssetAccess* other, int* same) override {
    *same = other == this;
    return kcomSuccess;
  }
  // Counts the write-backs a document would make.
  tResultCode copyFrom(IAssetAccess*) override {
    ++copiedInto;
    return kcomSuccess;
  }

  int copiedInto = 0;

 private:
  void released(u32) override {}

  std::string m_name, m_bytes;
};

// A manager whose temporary copies are files the POSIX store makes in its
// temporary folder and fills from the source; every other operation
// answers 0x80000001. It lives on the test's stack.
class CCopyingManager final : public CAssetStoreMgrStub {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetStoreMgr ? static_cast<IAssetStoreMgr*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode createTempAssetAccessCopy(IAssetAccess* source, const _GUID& iid, IAssetAccess** copy) override {
    tAssetRef made;
    if (!posixStore() || posixStore()->createTempAssetAccess(source, iid, &made) != kcomSuccess || !made) {
      return kcomFailure;
    }
    if (made->copyFrom(source) != kcomSuccess) {
      made->deleteAsset();
      return kcomFailure;
    }
    ++copies;
    CInterfacePtr<IUnixFileAssetAccess2> file;
    char path[1024] = {};
    if (made->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) == kcomSuccess &&
        file->getPathname(path, sizeof path) == kcomSuccess) {
      lastCopy = path;
    }
    *copy = made.detach();
    return kcomSuccess;
  }

  int copies = 0;
  // The path of the last copy made.
  std::string lastCopy;
};

// Slides 300, 256 and 257 of the first master, in this order.
inline PptPresentation threeSlides() {
  PptPresentation presentation;
  for (u32 id : {300u, 256u, 257u}) presentation.slides.push_back({id, slideContainer(kFirstMaster, {}), {}});
  presentation.masters = {{kFirstMaster, mainMasterContainer({}), {}}};
  return presentation;
}

// Runs `call` on another thread while this one holds the application
// wrapper's g_lock: whether it returned all the same (a call that waits for
// the lock fails the test after a minute rather than hanging it).
inline bool runsWhileTheLockIsHeld(const std::function<void()>& call) {
  EXPECT_EQ(1, g_lock.lock());
  std::packaged_task<void()> task(call);
  std::future<void> finished = task.get_future();
  std::thread caller(std::move(task));
  const bool returned = finished.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  g_lock.unlock();
  caller.join();
  return returned;
}

inline std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "";
  uStringDispose(units);
  return text;
}

// The slide an access of the store stands for; (99, 99) for another asset.
inline CSlide slideOf(IAssetAccess* access) {
  CInterfacePtr<IPowerPointAssetAccess> slide;
  CSlide record(99, 99);
  if (access && access->QueryInterface(IID_IPowerPointAssetAccess, reinterpret_cast<void**>(&slide)) == kcomSuccess) {
    slide->getSlide(&record);
  }
  return record;
}

constexpr _GUID kWordClass = {0x00020906, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A compound file of one stream whose root storage has class `clsid`.
inline std::string compoundFileOfClass(const _GUID& clsid) {
  CompoundFileBuilder builder;
  std::string file = builder.build({compoundStream(u"WordDocument", std::string(600, 'w'))});
  file.replace(builder.entryOffset(0) + 80, sizeof clsid, reinterpret_cast<const char*>(&clsid), sizeof clsid);
  return file;
}

// Presentations as files of the POSIX store in a private folder, with the
// plug-in's own strings as the module's.
class PptFilesTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    ASSERT_TRUE(folder.ok());
    ASSERT_NE(nullptr, posixStore());
    // The module's strings are the plug-in's own resources.
    m_savedSpec = gModuleSpec;
    std::strcpy(gModuleSpec.name, "Strings");
    gModuleSpec.path = CXString((std::string(VELMORA_SOURCE_DIR) + "/AssetStores/PptStore/resources/PptStore.so").c_str());
  }
  void TearDown() override {
    gModuleSpec = m_savedSpec;
    xStringExit();
    InstalledLocales::TearDown();
  }

  tAssetRef file(const std::string& name, const std::string& bytes) {
    folder.writeFile(name, bytes);
    return fileAsset(folder.path(name));
  }

  TestFolder folder;
  const std::string presentation = presentationFile(threeSlides());

 private:
  tRsrcFileRec m_savedSpec;
};

#endif  // PPT_TESTS_PPT_STORE_TEST_ASSETS_H
