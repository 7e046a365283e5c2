// The built URL store plug-in, created by class ID through the component
// registry and initialised with a manager double and options, over its real
// FTP and HTTP connectors; accesses are made by URL as the manager makes
// them.

#ifndef URL_STORE_TESTS_URL_STORE_CONNECTORS_TEST_H
#define URL_STORE_TESTS_URL_STORE_CONNECTORS_TEST_H

#include <string>

#include "COrvanCOM.h"
#include "IPlugInModule.h"
#include "TestPaths.h"
#include "UrlStoreTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"

class UrlStoreConnectorsTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    m_show = uerSetShow(kuerShowNever);
    const osFileSpec module(URL_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    CInterfacePtr<IPlugInModule> plugIn;
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_UrlStore, IID_IPlugInModule,
                                                               reinterpret_cast<void**>(&plugIn)));
    ASSERT_EQ(kcomSuccess, plugIn->initialize(&manager, &options));
    ASSERT_EQ(kcomSuccess, plugIn->QueryInterface(IID_IAssetStore, reinterpret_cast<void**>(&store)));
  }
  void TearDown() override {
    store = nullptr;
    uerResetError();
    uerSetShow(m_show);
    xStringExit();
    InstalledLocales::TearDown();
  }
  tAccessRef access(const std::string& url) { return accessOf(static_cast<IAssetStore*>(store), url); }

  UrlManagerDouble manager;
  COptionsDouble options;
  CInterfacePtr<IAssetStore> store;

 private:
  int m_show = 0;
};

#endif  // URL_STORE_TESTS_URL_STORE_CONNECTORS_TEST_H
