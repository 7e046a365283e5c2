// The cataloging progress hooks of the Java bridge with a real virtual
// machine: the fixture bridge library (fixtures/CatalogerProgressBridge.cpp)
// in the lib folder of an application folder of the test's own, whose
// configuration starts the machine of the build's JDK. A process computes
// its application folders once, so the case runs again in a new process of
// this program that enters that folder before anything else.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "CCataloger.h"
#include "ChildProcess.h"
#include "ComponentTestSupport.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "VelmoraNamespaces.h"
#include "jniJavaHost.h"
#include "ofiFiles.h"
#include "support/CaseInNewProcess.h"
#include "updProductInfo.h"

namespace {

// Names the application folder to the new process.
constexpr char kFolderVariable[] = "VELMORA_PROGRESS_HOOKS_FOLDER";

std::string element(const char* name, const std::string& text) {
  return "<" + std::string(name) + ">" + text + "</" + name + ">";
}

// bin/tool, the machine's configuration (small and quiet) and the bridge.
void makeApplicationFolder(const TestFolder& root) {
  for (const char* folder : {"bin", "conf", "lib", "var"}) std::filesystem::create_directories(root.path(folder));
  std::ofstream(root.path("bin/tool")) << "";
  std::string args;
  for (const char* option : {"-XX:-UsePerfData", "-XX:+UseSerialGC", "-Xmx64m", "-Xss1m"}) {
    args += element("Arg", option);
  }
  std::ofstream(root.path("conf/JVMConfig.xml"))
      << "<?xml version='1.0' encoding='UTF-8'?>\n"
      << "<JVMConfig xmlns='" << kServerConfigNamespaceURI << "'>" << element("JVMPath", JAVA_JVM_LIBRARY)
      << element("Classpath", element("Path", ORVANLIB_JAVA_FIXTURES_JAR)) << element("Args", args)
      << element("Version", "5.0") << "</JVMConfig>\n";
  std::filesystem::copy_file(CATALOGER_PROGRESS_BRIDGE, root.path("lib/libVelmoraJC.so"));
}

void giveProductUI(bool hasUI) {
  tProductInfo info = {};
  std::strncpy(info.productName, "CatalogingProgressHooksTest", sizeof info.productName - 1);
  info.hasUI = hasUI ? 1 : 0;
  updSetInfo(&info);
}

template <class Function>
Function bridgeFunction(const char* name) {
  return reinterpret_cast<Function>(jniFindVelmoraJCFunction(name));
}

}  // namespace

// The hooks are looked up only for a product with a user interface; each
// is called with the run's values and the answers of cancel and item
// questions come back from the bridge.
TEST(CatalogingProgressHooks, TheBridgesFiveHooksAreCalledWithTheRunsValues) {
  TestFolder root;
  makeApplicationFolder(root);
  runCaseInNewProcess("CatalogingProgressHooks.DISABLED_InTheirApplicationFolder", kFolderVariable, root.path());
}

// The case's own process (run by the case above, skipped otherwise); the
// machine lives in a child of it, which ends without the leak check.
TEST(CatalogingProgressHooks, DISABLED_InTheirApplicationFolder) {
  const char* folder = std::getenv(kFolderVariable);
  if (!folder) GTEST_SKIP() << "runs in a process of its own";
  inChildProcess([folder] {
    ASSERT_EQ(1, ofiInit((std::string(folder) + "/bin/tool").c_str()));
    registerFakeDOM();

    giveProductUI(false);
    CCatalogingProgress none;
    ASSERT_EQ(1, none.initialize());
    int canceled = -1;
    ASSERT_EQ(1, none.isCanceled(7, &canceled));
    EXPECT_EQ(0, canceled);
    EXPECT_EQ(0, jniIsJavaVMStarted()) << "without a user interface nothing is looked up";

    giveProductUI(true);
    CCatalogingProgress hooks;
    ASSERT_EQ(1, hooks.initialize());
    auto calls = bridgeFunction<const char* (*)()>("fixtureProgressCalls");
    auto answers = bridgeFunction<void (*)(int, int)>("fixtureProgressAnswers");
    ASSERT_TRUE(calls && answers) << "the bridge is loaded";
    EXPECT_EQ(1, hooks.catalogingStarted(7, nullptr, CXString("Photos")));
    EXPECT_EQ(1, hooks.countingAssets(7, 12, 3, 2, 1, 4));
    tItemProcessingResult result = -1;
    EXPECT_EQ(1, hooks.isCanceled(7, &canceled));
    EXPECT_EQ(1, hooks.processItem(7, nullptr, &result));
    EXPECT_EQ(0, canceled);
    EXPECT_EQ(0, result);
    answers(1, 2);
    EXPECT_EQ(1, hooks.isCanceled(7, &canceled));
    EXPECT_EQ(1, hooks.processItem(7, nullptr, &result));
    EXPECT_EQ(1, canceled);
    EXPECT_EQ(2, result);
    EXPECT_EQ(1, hooks.catalogingFinished(7));
    EXPECT_EQ(std::string("started 7 Photos\ncounting 7 12 3 2 1 4\nisCanceled 7\nprocessItem 7\nisCanceled 7\n"
                          "processItem 7\nfinished 7\n"),
              calls());
  });
  caseInNewProcessPassed();
}
