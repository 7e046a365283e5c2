// The bridge's start and stop in a Java process: where the library path
// comes from, what a later start and a stop do, a start in a host process,
// a registration that fails and a folder too long for the path.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "COrvanCOM.h"
#include "CVelmora.h"
#include "IConnectionManager.h"
#include "OrvanLib.h"
#include "comRegistry.h"
#include "ofiFiles.h"
#include "oslSystemLog.h"
#include "updProductInfo.h"

namespace {

constexpr char kUnlinked[] = "java.lang.UnsatisfiedLinkError";

// The name of the exception a registered native's call raised ("" for
// none): getLanguageID, which cannot fail once it is registered.
std::string languageCallThrows(JNIEnv* env) {
  callStatic<jint>(env, kVelmoraClass, "getLanguageID", "()I");
  return takeException(env).className;
}

// Whether the modules of the library folder are registered: the network
// transport's connection manager can be made.
bool modulesRegistered() {
  CInterfacePtr<IConnectionManager> manager;
  return !comFailed(
      comregCreateInstance(&CLSID_CConnectionManager, &IID_IConnectionManager, reinterpret_cast<void**>(&manager)));
}

mode_t permissions(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

using BridgeStart = JavaBridgeTest;

TEST_F(BridgeStart, WithoutFolderOrVariableTheCurrentFolderIsTheHome) {
  inJavaProcess([this](JNIEnv* env) {
    unsetenv("VELMORAJC_HOME");
    ASSERT_EQ(0, chdir(root.path().c_str()));
    startBridge(env, nullptr);
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(home() + "/lib", ofiGetAppPath());
    EXPECT_EQ(1, CVelmora::g_bInited);
    EXPECT_EQ("", languageCallThrows(env)) << "the natives are registered";
    EXPECT_TRUE(modulesRegistered());
    EXPECT_EQ(mode_t(0666), permissions(root.path("var/registry")));
  });
}

// Which folder the start takes from its argument and the variable.
TEST_F(BridgeStart, TheArgumentWinsOverTheVariableAndTheVariableOverTheCurrentFolder) {
  struct tCase {
    bool argument;         // the home as the argument, else null
    const char* variable;  // "<home>" for the home; null: unset
  };
  const tCase cases[] = {{false, "<home>"}, {true, "/nonexistent/elsewhere"}, {true, nullptr}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.argument ? "argument" : "null") + ", variable " + (c.variable ? c.variable : "unset"));
    inJavaProcess([&](JNIEnv* env) {
      if (c.variable)
        setenv("VELMORAJC_HOME", std::strcmp(c.variable, "<home>") ? c.variable : root.path().c_str(), 1);
      else
        unsetenv("VELMORAJC_HOME");
      ASSERT_EQ(0, chdir("/"));
      startBridge(env, c.argument ? root.path().c_str() : nullptr);
      EXPECT_EQ(home() + "/lib", ofiGetAppPath());
      EXPECT_EQ(1, CVelmora::g_bInited);
    });
  }
}

TEST_F(BridgeStart, ALaterStartKeepsTheFirstFolder) {
  TestFolder other;
  inJavaProcess([&](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    startBridge(env, other.path().c_str());
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(home() + "/lib", ofiGetAppPath());
    EXPECT_EQ(1, CVelmora::g_bInited);
  });
}

TEST_F(BridgeStart, StartStopStartLeavesTheLibraryStartedAndTheNativesRegistered) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    stopBridge(env);
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(0, CVelmora::g_bInited);
    EXPECT_EQ("", languageCallThrows(env)) << "a stop unregisters nothing";
    startBridge(env, root.path().c_str());
    EXPECT_EQ(1, CVelmora::g_bInited);
    EXPECT_EQ("", languageCallThrows(env));
  });
}

// Only the start entry is bound by its name; the stop is reached before a
// start where a native host registered the natives when it loaded the
// bridge.
TEST_F(BridgeStart, AStopBeforeAnyStartDoesNothing) {
  inJavaProcess([](JNIEnv* env) {
    ASSERT_NE(nullptr, env->FindClass(kVelmoraClass)) << "loads the bridge";
    ASSERT_EQ(1, registerNativeMethods(env));
    stopBridge(env);
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(0, CVelmora::g_bInited);
    EXPECT_EQ(nullptr, comGetFramework());
    EXPECT_EQ(std::string("/"), ofiGetAppPath());
  });
}

// Each start counts one user of the component framework, each stop of a
// started library one off; the base library's own start counts one.
TEST_F(BridgeStart, EveryStartAndStopMovesTheFrameworksCount) {
  struct tCase {
    std::vector<bool> starts;  // true: a start, false: a stop
    int users;
  };
  const tCase cases[] = {
      {{true}, 2}, {{true, true}, 3}, {{true, false}, 1}, {{true, false, true}, 2}, {{true, false, false}, 1}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.starts));
    inJavaProcess([&](JNIEnv* env) {
      for (bool start : c.starts) start ? startBridge(env, root.path().c_str()) : stopBridge(env);
      EXPECT_EQ(c.users, frameworkUsersUntilGone());
    });
  }
}

// A host that recorded its product information has started the base
// library itself and registers the natives when it loads the bridge.
TEST_F(BridgeStart, InAHostOnlyTheFrameworkQuickTimeAndTheClassLibraryStart) {
  std::ofstream(root.path("bin/host")) << "";
  std::ofstream(root.path("var/registry")) << "";
  chmod(root.path("var/registry").c_str(), 0600);
  inJavaProcess([this](JNIEnv* env) {
    tProductInfo info{};
    std::strncpy(info.productName, "BridgeHost", sizeof info.productName - 1);
    info.isAnyClient = 1;
    updSetInfo(&info);
    ASSERT_EQ(1, OrvanLib_init(root.path("bin/host").c_str()));
    comregRegisterModules();
    const int hostUsers = 1;  // the base library's

    startBridge(env, root.path().c_str());
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(home() + "/bin", ofiGetAppPath()) << "the host's folder stays";
    EXPECT_EQ(1, CVelmora::g_bInited);
    EXPECT_EQ(kUnlinked, languageCallThrows(env)) << "the bridge registers nothing in a host";
    EXPECT_EQ(mode_t(0600), permissions(root.path("var/registry")));
    EXPECT_EQ(hostUsers + 1, frameworkUsersUntilGone());
  });
}

// The API's Configuration is left off the class path: its registration
// fails, and Velmora's, which comes after it, is never tried.
TEST_F(BridgeStart, AClassThatFailsToRegisterKeepsTheLibraryStoppedAtEveryStart) {
  inJavaProcess(
      [this](JNIEnv* env) {
        startBridge(env, root.path().c_str());
        EXPECT_EQ("", takeException(env).className) << "nothing reaches Java";
        EXPECT_EQ(0, CVelmora::g_bInited);
        EXPECT_EQ(kUnlinked, languageCallThrows(env));
        EXPECT_FALSE(modulesRegistered());

        startBridge(env, root.path().c_str());
        EXPECT_EQ("", takeException(env).className);
        EXPECT_EQ(0, CVelmora::g_bInited) << "a later start does not take the emptied list for success";
        EXPECT_EQ(kUnlinked, languageCallThrows(env));
      },
      kWithoutConfiguration);
}

// The base library cannot start where var is a file. It answers every
// later start with success, yet nothing is registered or started over it.
TEST_F(BridgeStart, ABaseLibraryThatFailedToStartKeepsTheLibraryStoppedAtEveryStart) {
  std::filesystem::remove(root.path("var"));
  root.writeFile("var", "not a folder");
  inJavaProcess([this](JNIEnv* env) {
    for (int start = 1; start <= 2; ++start) {
      startBridge(env, root.path().c_str());
      EXPECT_EQ("", takeException(env).className) << start;
      EXPECT_EQ(0, CVelmora::g_bInited) << start;
      EXPECT_EQ(kUnlinked, languageCallThrows(env)) << start;
      EXPECT_FALSE(modulesRegistered()) << start;
    }
  });
}

TEST_F(BridgeStart, AFolderTooLongForThePathFailsTheStartWithoutCuttingIt) {
  const std::string tooLong = root.path() + "/" + std::string(1100, 'f');
  inJavaProcess([&](JNIEnv* env) {
    const std::string log = root.path("system.log");
    std::FILE* const file = std::fopen(log.c_str(), "w");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(1, oslLogToFileDes(unsigned(fileno(file))));
    startBridge(env, tooLong.c_str());
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(0, CVelmora::g_bInited);
    EXPECT_EQ(std::string("/"), ofiGetAppPath()) << "the base library did not start";
    std::fflush(nullptr);
    EXPECT_NE(std::string::npos, TestFolder::read(log).find("installation folder is too long"));

    // Nothing was taken, so a start with a folder that fits starts.
    startBridge(env, root.path().c_str());
    EXPECT_EQ(home() + "/lib", ofiGetAppPath());
    EXPECT_EQ(1, CVelmora::g_bInited);
  });
}

}  // namespace
