// What the tests of the plug-in's components share: the built POSIX file
// store and QuarkServerStore plug-in registered with the component
// registry, the filter tests' host as the components' manager, options
// that hold the server address, project files the POSIX store delivers,
// and a thread that shows no errors and starts and ends with none
// pending. The server is scripted on 127.0.0.1 (ScriptedHTTPServer.h),
// one reply per request in order.

#ifndef QUARK_SERVER_STORE_TESTS_QUARK_SERVER_PLUG_IN_TEST_H
#define QUARK_SERVER_STORE_TESTS_QUARK_SERVER_PLUG_IN_TEST_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FilterTestHost.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IFieldSupport.h"
#include "InstalledLocales.h"
#include "QuarkDDSSettings.h"
#include "ScriptedHTTPServer.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"
// Options that hold texts, as the managers' option stores do.
#include "../../VaultStore/tests/MemoryOptions.h"

class QuarkServerPlugInTest : public InstalledLocales {
 protected:
  typedef CInterfacePtr<IAssetAccess> tAccessRef;

  void SetUp() override {
    InstalledLocales::SetUp();
    m_show = uerSetShow(kuerShowNever);
    uerResetError();
    ASSERT_EQ(1, xStringInit());
    ASSERT_TRUE(folder.ok());
    for (const char* path : {ERROR_CLASSES_MODULE, POSIX_FILE_STORE_MODULE, QUARK_SERVER_STORE_MODULE}) {
      const osFileSpec module(path);
      ASSERT_EQ(1, comregRegisterModule(&module)) << path;
    }
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&fileStore)));
  }
  void TearDown() override {
    fileStore = nullptr;
    xStringExit();
    uerResetError();
    uerSetShow(m_show);
    InstalledLocales::TearDown();
  }

  template <class Interface>
  static CInterfacePtr<Interface> interfaceOf(IUnknown* object, const _GUID& iid) {
    CInterfacePtr<Interface> part;
    if (object && object->QueryInterface(iid, reinterpret_cast<void**>(&part)) != kcomSuccess) part = nullptr;
    return part;
  }
  // The text, freed; "<none>" for none.
  static std::string utf8Of(unsigned short* units) {
    const std::string text = units ? CXString(units).getUTF8String() : "<none>";
    uStringDispose(units);
    return text;
  }
  static std::string ok(const std::string& body) {
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  static inline const std::string kServerInfo =
      ok("<SERVERINFO><VERSIONINFO><VERSIONSTR>7.2</VERSIONSTR></VERSIONINFO></SERVERINFO>");
  static inline const std::string kRefused = "HTTP/1.0 500 Error #4 - refused\r\nContent-Length: 0\r\n\r\n";
  // The replies to an upload and the questions up to the project's
  // information: the server's version, the upload, the document
  // information (refused) and `information`.
  static std::vector<std::string> uploadOf(const std::string& information, std::vector<std::string> after = {}) {
    std::vector<std::string> replies = {kServerInfo, ScriptedHTTPServer::kEmptyOK, kRefused, information};
    replies.insert(replies.end(), after.begin(), after.end());
    return replies;
  }
  // The path and query of each request the server received, the upload's
  // unique name left out.
  static std::vector<std::string> requestPaths(ScriptedHTTPServer& scripted) {
    scripted.stop();
    std::vector<std::string> paths;
    for (const std::string& request : scripted.requests()) {
      const size_t start = request.find(' ') + 1;
      const std::string path = request.substr(start, request.find(' ', start) - start);
      const size_t name = path.find('{'), query = path.find('?');
      paths.push_back(name == std::string::npos
                          ? path
                          : path.substr(0, name) + (query == std::string::npos ? "" : path.substr(query)));
    }
    return paths;
  }

  struct tFieldRow {
    const _GUID& field;
    unsigned type, flags;
  };
  // The component's field table (IFieldSupport, IFieldSupport2) is
  // `rows`, in order.
  static void expectFieldTable(IUnknown* component, const std::vector<tFieldRow>& rows) {
    const CInterfacePtr<IFieldSupport> fields = interfaceOf<IFieldSupport>(component, IID_IFieldSupport);
    const CInterfacePtr<IFieldSupport2> flags = interfaceOf<IFieldSupport2>(component, IID_IFieldSupport2);
    ASSERT_TRUE(fields && flags);
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, fields->countFields(&count));
    ASSERT_EQ(rows.size(), count);
    for (unsigned i = 0; i < count; ++i) {
      _GUID field = {};
      unsigned type = 99, flag = 0;
      ASSERT_EQ(kcomSuccess, fields->getIndFieldID(i, &field));
      EXPECT_TRUE(field == rows[i].field) << i;
      ASSERT_EQ(kcomSuccess, fields->getFieldType(field, &type));
      EXPECT_EQ(rows[i].type, type) << i;
      ASSERT_EQ(kcomSuccess, flags->getFieldFlags(field, &flag));
      EXPECT_EQ(rows[i].flags, flag) << i;
    }
  }

  void serveAt(const ScriptedHTTPServer& scripted) {
    options.set(OID_QUARK_DDS_ADDRESS, "127.0.0.1:" + std::to_string(scripted.port()));
  }
  // The POSIX file access of `bytes` written to `name`.
  tAccessRef fileOf(const std::string& name, const std::string& bytes) {
    std::string path = folder.writeFile(name, bytes);
    tAccessRef access;
    EXPECT_EQ(kcomSuccess, fileStore->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    EXPECT_EQ(kcomSuccess,
              interfaceOf<IUnixFileAssetAccess2>(access, IID_IUnixFileAssetAccess2)->setPathname(path.data()));
    return access;
  }
  // A project file: the QuarkXPress header and a body.
  tAccessRef projectOf(const std::string& name) {
    return fileOf(name, std::string("\0\0MMXPR3\0\0\0\0\0", 13) + "project body");
  }

  TestFolder folder;
  // Before the host and the components, which may hold them.
  vault_test::MemoryOptions options;
  CFilterTestHost host;
  CInterfacePtr<IAssetStore> fileStore;

 private:
  int m_show = 0;
};

#endif  // QUARK_SERVER_STORE_TESTS_QUARK_SERVER_PLUG_IN_TEST_H
