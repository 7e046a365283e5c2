// A session's application environments and module dialogs while the
// preference objects are declarations only: every request fails as not
// implemented, keeps no preference object, and leaves no temporary options
// tree behind. Each case starts the library, so each runs in a child
// process of its own.

#include <gtest/gtest.h>

#include "CAppEnv.h"
#include "CObjectHeap.h"
#include "ChildProcess.h"
#include "PackObjects.h"
#include "SessionTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

constexpr unsigned kNotImplemented = 0x80000001;
constexpr _GUID kModuleID = {0x0A1B2C3D, 0x4E5F, 0x6A7B, {0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1, 0xE2, 0xF3}};

// A started library and a remote session whose options store holds an
// empty tree.
struct RemoteSession {
  RemoteSession() {
    server.options.tree = newRec();
    session = remoteSession(&userInfo, &server);
  }

  StartedLibrary library;
  RecordingUserInfo userInfo;
  ServerDouble server;
  CInterfacePtr<CVelmoraSession> session;
};

TEST(SessionAppEnvs, EnvironmentsWaitForThePreferenceObjects) {
  inChildProcess([] {
    RemoteSession remote;
    ASSERT_TRUE(remote.session);
    const int before = CObjectHeap::countObjects();
    CXString name("untouched");
    CInterfacePtr<CAppEnv> env;
    for (const char* setName : {"", "Standard"}) {
      EXPECT_EQ(0, remote.session->getAppEnv(CXString(setName), CXString("Photos"), 0, 0, &name, &env)) << setName;
      EXPECT_EQ(kNotImplemented, takeError()) << setName;
    }
    EXPECT_EQ(0, remote.session->getAppEnv(CXString(), static_cast<CCatalog*>(nullptr), 1, 1, &name, &env));
    EXPECT_EQ(kNotImplemented, takeError());
    EXPECT_EQ("untouched", utf8Of(name));
    EXPECT_EQ(0, remote.session->getDefaultDefaultAppEnv(&env));
    EXPECT_EQ(kNotImplemented, takeError());
    EXPECT_FALSE(env);

    CInterfacePtr<IPack> list;
    EXPECT_EQ(0, remote.session->getRemoteAssetStoreList(&list));
    EXPECT_EQ(kNotImplemented, takeError());
    EXPECT_EQ(before, CObjectHeap::countObjects()) << "no preference object is kept";
    // No environment was kept, so there is nothing to tell.
    EXPECT_EQ(1, remote.session->setPreferredServer(CXString("archive.example")));
  });
}

TEST(SessionAppEnvs, ModuleDialogsFailAndRemoveTheirTemporaryTree) {
  inChildProcess([] {
    RemoteSession remote;
    CInterfacePtr<IPack> moduleOptions = newRec();
    CInterfacePtr<IPack> newOptions;
    int has = -1;
    EXPECT_EQ(0, remote.session->hasFileFormatSetupDlg(moduleOptions, kModuleID, 2, &has));
    EXPECT_EQ(kNotImplemented, takeError());
    EXPECT_EQ(0, remote.session->isTempOptionsPackSet());
    EXPECT_EQ(0, remote.session->showFileFormatSetupDlg(moduleOptions, kModuleID, 2, &newOptions));
    EXPECT_EQ(kNotImplemented, takeError());
    EXPECT_EQ(0, remote.session->isTempOptionsPackSet());
    EXPECT_EQ(0, remote.session->showModuleSetupDlg(moduleOptions, kModuleID, &newOptions));
    EXPECT_EQ(kNotImplemented, takeError());
    EXPECT_EQ(0, remote.session->isTempOptionsPackSet());
    EXPECT_FALSE(newOptions);
    EXPECT_EQ(0, remote.session->showModuleAboutDlg(kModuleID));
    EXPECT_EQ(kNotImplemented, takeError());

    EXPECT_EQ(0, getModulePrefsFromOpt(remote.session, kModuleID, CXString("Standard"), &newOptions));
    EXPECT_EQ(kNotImplemented, takeError());
    EXPECT_FALSE(newOptions);
    // The cache is in force again: a temporary tree can be installed anew.
    EXPECT_EQ(1, remote.session->setTempOptionsPack(newRec()));
  });
}

}  // namespace
