// What the TAR store's tests share: archives made in a test folder by GNU
// tar and Python's tarfile (or written byte by byte), hosts that are real
// files through the built POSIX file store, and the store component made by
// class ID through the component registry from the built plug-in,
// initialised with a manager double and the options double, as the
// asset-store manager creates it.

#ifndef TAR_STORE_TESTS_TAR_STORE_TEST_SUPPORT_H
#define TAR_STORE_TESTS_TAR_STORE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "ByteTestSupport.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "ITarAssetAccess.h"
#include "InstalledLocales.h"
#include "OptionsDouble.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestUnknown.h"
#include "ZipTestSupport.h"
#include "comRegistry.h"
#include "uStringUtils.h"
#include "uerErrors.h"

typedef CInterfacePtr<IAssetAccess> tAccessRef;

inline std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

// A manager that answers nothing but its identity; the stack owns it.
class TarManagerDouble final : public CTestCounted<CAssetStoreMgrStub> {
 public:
  TarManagerDouble() : CTestCounted(IID_IAssetStoreMgr) {}

 private:
  void released(u32) override {}
};

class TarStoreTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    ASSERT_TRUE(folder.ok());
    const osFileSpec files(POSIX_FILE_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&files));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&fileStore)));
    const osFileSpec module(TAR_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_TarStore, IID_IPlugInModule,
                                                               reinterpret_cast<void**>(&plugIn)));
    ASSERT_EQ(kcomSuccess, plugIn->initialize(&manager, &options));
  }
  void TearDown() override {
    plugIn = nullptr;
    fileStore = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  template <class Interface>
  static CInterfacePtr<Interface> part(IUnknown* object, const _GUID& iid) {
    CInterfacePtr<Interface> answer;
    EXPECT_EQ(kcomSuccess, object->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
    return answer;
  }
  template <class Interface>
  CInterfacePtr<Interface> as(const _GUID& iid) {
    return part<Interface>(plugIn, iid);
  }

  // The POSIX file access of the file `name` of the test folder.
  tAccessRef host(const std::string& name) {
    tAccessRef access;
    EXPECT_EQ(kcomSuccess, fileStore->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    CInterfacePtr<IUnixFileAssetAccess2> unix;
    EXPECT_EQ(kcomSuccess, access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&unix)));
    std::string path = folder.path(name);
    EXPECT_EQ(kcomSuccess, unix->setPathname(path.data()));
    return access;
  }
  // Writes an archive with a Python tarfile script over `t` (opened for
  // writing on `name` in `format`, a tarfile format constant).
  bool python(const std::string& name, const std::string& format, const std::string& body) {
    folder.writeFile("make.py", "import tarfile, io\nt = tarfile.open('" + name + "', 'w', format=tarfile." + format +
                                    ")\ndef add(name, data=b'', **kw):\n  i = tarfile.TarInfo(name)\n  i.size = "
                                    "len(data)\n  for k, v in kw.items(): setattr(i, k, v)\n  t.addfile(i, "
                                    "io.BytesIO(data))\n" +
                                    body + "t.close()\n");
    return runIn(folder, "/usr/bin/python3 make.py");
  }

  static std::string pathOf(IAssetAccess* entry) {
    CInterfacePtr<ITarAssetAccess> tar;
    if (entry->QueryInterface(IID_ITarAssetAccess, reinterpret_cast<void**>(&tar)) != kcomSuccess) return "<no tar>";
    std::string path(70000, '\0');
    if (tar->getPathname(path.data(), int(path.size())) != kcomSuccess) return "<no path>";
    return path.c_str();
  }
  // The entries the store's parser lists for the archive file `name`, or
  // the refusal of the parser.
  tResultCode entries(const std::string& name, std::vector<tAccessRef>* found) {
    CInterfacePtr<IAssetParser> parser;
    const tResultCode result = as<IAssetStoreInAsset>(IID_IAssetStoreInAsset)->openAssetParser(host(name), &parser);
    if (result != kcomSuccess) return result;
    tAccessRef entry;
    _GUID relation = {};
    while (parser->getNextRelatedAsset(&entry, &relation) == kcomSuccess) {
      EXPECT_EQ(ID_AssetRelationContains, relation);
      found->push_back(entry);
      entry = nullptr;
    }
    return result;
  }
  // The paths listed for the archive file `name`, "<refused>" when it is
  // not opened as an archive.
  std::vector<std::string> paths(const std::string& name) {
    std::vector<tAccessRef> found;
    if (entries(name, &found) != kcomSuccess) return {"<refused>"};
    std::vector<std::string> listed;
    for (const tAccessRef& entry : found) listed.push_back(pathOf(entry));
    return listed;
  }
  // The entry `path` of the archive file `name`.
  tAccessRef entry(const std::string& name, const std::string& path) {
    std::vector<tAccessRef> found;
    EXPECT_EQ(kcomSuccess, entries(name, &found)) << name;
    for (const tAccessRef& candidate : found)
      if (pathOf(candidate) == path) return candidate;
    ADD_FAILURE() << path << " not listed in " << name;
    return tAccessRef();
  }
  std::string readFile(const std::string& name) const {
    std::ifstream in(folder.path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::string data(IAssetAccess* access) {
    CInterfacePtr<IDataStream> stream;
    if (!access || access->getDataStream(0, &stream) != kcomSuccess || !stream) return "<no data>";
    return streamBytes(stream);
  }

  TestFolder folder;
  TarManagerDouble manager;
  COptionsDouble options;
  CInterfacePtr<IAssetStore> fileStore;
  CInterfacePtr<IPlugInModule> plugIn;
};

#endif  // TAR_STORE_TESTS_TAR_STORE_TEST_SUPPORT_H
