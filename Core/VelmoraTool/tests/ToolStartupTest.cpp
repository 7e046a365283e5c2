// The tool's start-up and its main thread's loop, in child processes of the
// test (a started library and the product information stay for the
// process's life): what the start-up records and registers, a start that
// fails quietly, and main-thread actions posted by a command thread while
// the main thread runs the tool's loop.

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "CCthThread.h"
#include "COrvanCOM.h"
#include "CThreadAction.h"
#include "CVelmora.h"
#include "ChildProcess.h"
#include "FixtureInterfaces.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "ToolApplication.h"
#include "ToolFolder.h"
#include "VelmoraToolMain.h"
#include "uiuLanguage.h"
#include "updProductInfo.h"

namespace {

const std::string kFixtureModule = std::string(VELMORA_TOOL_FIXTURE_DIR) + "/ToolFixtureModule.so";

TEST(ToolStartup, RecordsTheToolAndItsLanguageAndRegistersTheLibraryFoldersModules) {
  ToolFolder folder({false, {kFixtureModule}});
  inChildProcess([&] {
    const std::string program = folder.program();
    g_pszAppPath = program.c_str();
    ASSERT_EQ(1, startLibraries(program.c_str()));
    ASSERT_EQ(1, initApp());

    tProductInfo* info = nullptr;
    int isSet = 0;
    updGetInfo(&info, &isSet);
    ASSERT_EQ(1, isSet);
    EXPECT_STREQ("VelmoraTool", info->productName);
    EXPECT_EQ(kupdKindDesktopClient, info->productKind);
    EXPECT_EQ(1, info->isAnyClient);
    EXPECT_EQ(0, info->isServer);
    EXPECT_EQ(0, info->hasUI);
    EXPECT_EQ(1, updProductIsVelmoraTool());

    const unsigned startLanguage = CVelmora::g_LanguageID;
    uiuSetModuleDefaultLanguage(0);
    uiuInvalidateModuleDefaultLanguage();
    EXPECT_EQ(uiuGetModuleDefaultLanguage(), startLanguage);

    ITestObject* object = nullptr;
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(fixtureClassID(9), IID_ITestObject,
                                                               reinterpret_cast<void**>(&object)));
    EXPECT_STREQ("tool", object->moduleTag());
    object->Release();
    exitApp();
  });
}

TEST(ToolStartup, ABaseLibraryThatCannotStartRecordsNothing) {
  ToolFolder folder({true, {}});
  inChildProcess([&] {
    const std::string program = folder.program();
    EXPECT_EQ(0, startLibraries(program.c_str()));
    EXPECT_EQ(0u, takeError());
  });
}

// An action that records the thread it ran on; it fails with error 1003
// when asked to.
class CThreadProbe : public CThreadAction {
 public:
  CThreadProbe(int wait, int deleteWhenDone, bool fail, std::atomic<int>* ran)
      : CThreadAction(wait, deleteWhenDone), m_fail(fail), m_ran(ran) {}

  pthread_t thread{};

 protected:
  int doActionSelf() override {
    thread = pthread_self();
    ++*m_ran;
    return m_fail ? uerNoError(1003) : 1;
  }

 private:
  bool m_fail;
  std::atomic<int>* m_ran;
};

// A command thread that posts actions to the main thread and ends the
// process with 0 when each behaved, else with the number of the first
// check that failed.
class CPostingCommand : public CCthThread {
 public:
  explicit CPostingCommand(pthread_t mainThread) : m_main(mainThread) {}

  void run() override { _exit(checks()); }

 private:
  int checks() {
    std::atomic<int> ran{0};
    CThreadProbe waited(1, 0, false, &ran);
    if (waited.executeInMainThreadInternal(__FILE__, __LINE__) != 1) return 1;
    if (!pthread_equal(waited.thread, m_main)) return 2;
    uerResetError();
    CThreadProbe failing(1, 0, true, &ran);
    if (failing.executeInMainThreadInternal(__FILE__, __LINE__) != 0) return 3;
    if (takeError() != 1003) return 4;
    auto* unwaited = new CThreadProbe(0, 1, false, &ran);
    if (unwaited->executeInMainThreadInternal(__FILE__, __LINE__) != 1) return 5;
    // Actions run in queue order: once this one has run, so has the one
    // before it.
    CThreadProbe last(1, 0, false, &ran);
    if (last.executeInMainThreadInternal(__FILE__, __LINE__) != 1) return 6;
    return ran == 4 ? 0 : 7;
  }

  pthread_t m_main;
};

TEST(ToolMainThread, RunsTheActionsACommandThreadPostsAndHandsBackTheirResults) {
  ToolFolder folder;
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    const std::string program = folder.program();
    g_pszAppPath = program.c_str();
    if (!startLibraries(program.c_str()) || !initApp()) _exit(100);
    auto* command = new CPostingCommand(pthread_self());
    if (!command->start()) _exit(101);
    CToolApplication::run();
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "the check that failed";
}

TEST(ToolMainThread, AnEmptyActionListOrAnotherEventDoesNothing) {
  EXPECT_EQ(1, CToolApplication::sendEvent(tMainEvent{kosEventApplicationDefined, 0, 0, 0}));
  EXPECT_EQ(0, CToolApplication::sendEvent(tMainEvent{3, 0, 0, 0}));
  EXPECT_EQ(0u, CThreadAction::getThreadActionListSize());
}

}  // namespace
