// What the ScormStore tests share: packages laid out as folders in the
// test's own folder, and zipped there by Info-ZIP zip when a test wants a
// ZIP package; and a fixture with the built ZIP store plug-in (offered by
// the filter tests' host as the asset-store manager's ZIP store) and the
// built POSIX file store, which delivers files and folders as the
// cataloger gets them.

#ifndef SCORM_STORE_TESTS_SCORM_TEST_SUPPORT_H
#define SCORM_STORE_TESTS_SCORM_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FilterTestHost.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "OptionsDouble.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace scorm_test {

typedef CInterfacePtr<IAssetAccess> tAccessRef;
typedef std::map<std::string, std::string> tMembers;  // path in package -> bytes

constexpr tResultCode kFailed = tResultCode(0x80000008);

inline std::string utf8Of(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

template <class Interface>
CInterfacePtr<Interface> interfaceOf(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<Interface> part;
  if (object && object->QueryInterface(iid, reinterpret_cast<void**>(&part)) != kcomSuccess) part = nullptr;
  return part;
}

// A manifest of `resources` (the XML of "resource" elements).
inline std::string manifestXml(const std::string& resources, const std::string& version = "1.3") {
  return "<?xml version=\"1.0\"?>\n<manifest identifier=\"M1\" version=\"" + version +
         "\" xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\" "
         "xmlns:adlcp=\"http://www.adlnet.org/xsd/adlcp_v1p3\">"
         "<organizations default=\"O1\"><organization identifier=\"O1\"><title>Course</title>"
         "<item identifier=\"I1\" identifierref=\"R1\"><title>Lesson</title></item></organization></organizations>"
         "<resources>" +
         resources + "</resources></manifest>";
}

// The resource R1 of the course fixture: index.html, listed twice, and img/a.png.
inline const char* const kCourseResource =
    "<resource identifier=\"R1\" type=\"webcontent\" adlcp:scormtype=\"sco\" href=\"index.html\">"
    "<file href=\"index.html\"/><file href=\"img/a.png\"/></resource>";

class ScormStoreTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
    ASSERT_TRUE(folder.ok());
    for (const char* path : {ERROR_CLASSES_MODULE, ZIP_STORE_MODULE, SCORM_STORE_MODULE, POSIX_FILE_STORE_MODULE}) {
      const osFileSpec module(path);
      ASSERT_EQ(1, comregRegisterModule(&module)) << path;
    }
    CInterfacePtr<IPlugInModule> zip;
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(CLSID_ZipStore, IID_IPlugInModule, reinterpret_cast<void**>(&zip)));
    ASSERT_EQ(kcomSuccess, zip->initialize(host.unknown(), &storeOptions));
    host.offerModule(CLSID_ZipStore, zip);
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&fileStore)));
  }
  void TearDown() override {
    fileStore = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  // The members laid out in the folder `name` of the test folder; its path.
  std::string writeFolder(const std::string& name, const tMembers& members) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(folder.root()) / name;
    fs::create_directories(root);
    for (const auto& [member, bytes] : members) {
      fs::create_directories((root / member).parent_path());
      std::ofstream(root / member, std::ios::binary) << bytes;
    }
    return root.string();
  }
  // The members zipped as `name` (members in the folder `name`.members); its path.
  std::string writeZip(const std::string& name, const tMembers& members) {
    const std::string work = writeFolder(name + ".members", members);
    std::string list;
    for (const auto& entry : members) list += " '" + entry.first + "'";
    const std::string path = folder.root() + "/" + name;
    const std::string command = "cd '" + work + "' && zip -X -q '" + path + "'" + list;
    EXPECT_EQ(0, std::system(command.c_str())) << name;
    return path;
  }

  // The POSIX file store's access of the file or folder at `path`.
  tAccessRef fileOf(const std::string& path) {
    tAccessRef access;
    EXPECT_EQ(kcomSuccess, fileStore->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    const CInterfacePtr<IUnixFileAssetAccess2> unix =
        interfaceOf<IUnixFileAssetAccess2>(access, IID_IUnixFileAssetAccess2);
    EXPECT_EQ(kcomSuccess, unix->setPathname(const_cast<char*>(path.c_str())));
    return access;
  }
  tAccessRef zipPackage(const std::string& name, const tMembers& members) { return fileOf(writeZip(name, members)); }
  tAccessRef folderPackage(const std::string& name, const tMembers& members) {
    return fileOf(writeFolder(name, members));
  }

  TestFolder folder;
  // Before the host, which holds the store that holds them.
  COptionsDouble storeOptions;
  CFilterTestHost host;
  CInterfacePtr<IAssetStore> fileStore;
};

}  // namespace scorm_test

#endif  // SCORM_STORE_TESTS_SCORM_TEST_SUPPORT_H
