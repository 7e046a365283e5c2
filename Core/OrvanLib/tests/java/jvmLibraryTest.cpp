#include "platform/jvmLibrary.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(JVMLibrary, CandidatesRunFromTheConfiguredPathToDebiansDefault) {
  const std::string debian = "/usr/lib/jvm/default-java/lib/server/libjvm.so";
  EXPECT_EQ((std::vector<std::string>{"/opt/j/libjvm.so", "/jdk/lib/server/libjvm.so", debian}),
            jvmLibraryCandidates("/opt/j/libjvm.so", "/jdk"));
  EXPECT_EQ((std::vector<std::string>{"/jdk/lib/server/libjvm.so", debian}), jvmLibraryCandidates("", "/jdk"));
  EXPECT_EQ(std::vector<std::string>{debian}, jvmLibraryCandidates("", ""));
  EXPECT_EQ(std::vector<std::string>{debian}, jvmLibraryCandidates("", nullptr));
}

TEST(JVMLibrary, ALibraryWithoutTheEntryPointIsPassedOver) {
  // The C library loads but has no JNI_CreateJavaVM; without JAVA_HOME and
  // Debian's default-java nothing else is found.
  if (access("/usr/lib/jvm/default-java/lib/server/libjvm.so", F_OK) == 0) {
    GTEST_SKIP() << "Debian's default-java is installed";
  }
  const char* const javaHome = getenv("JAVA_HOME");
  const std::string saved = javaHome ? javaHome : "";
  setenv("JAVA_HOME", "/nonexistent-velmora-jdk", 1);
  EXPECT_EQ(nullptr, jvmFindCreateJavaVM("/lib/x86_64-linux-gnu/libc.so.6"));
  if (javaHome) {
    setenv("JAVA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("JAVA_HOME");
  }
}

}  // namespace
