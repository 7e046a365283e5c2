/*
 * Checks what the base library answers about itself: its name, resource record and file path, and
 * the calling thread's default language.
 */
#include "ModuleIdentity.h"

#include <gtest/gtest.h>

#include <thread>

#include "uiuLanguage.h"

namespace {

TEST(ModuleIdentity, TheBaseLibraryAnswersForItself) {
  EXPECT_STREQ("OrvanLib", getModuleName());
  tRsrcFileRec* record = getModuleRsrcFile();
  ASSERT_EQ(&gModuleSpec, record);
  EXPECT_STREQ("Strings", record->name);

  // gModuleSpec is shared by the whole process, so the path is put back after the check.
  const osFileSpec previous = gModuleSpec.path;
  gModuleSpec.path = "/opt/app/lib/libOrvanLib.so";
  CXString path("unchanged");
  EXPECT_EQ(0, getModuleFileSpec(&path));
  EXPECT_STREQ("/opt/app/lib/libOrvanLib.so", path.getCharBuf());
  gModuleSpec.path = previous;

  increaseModuleUsage(__FILE__, __LINE__);
  decreaseModuleUsage(__FILE__, __LINE__);
}

TEST(ModuleIdentity, DefaultLanguageIsTheCallingThreads) {
  unsigned language = 0;
  // Language 5 is set on a thread of its own, and join ends that thread before the result is read.
  std::thread([&] {
    uiuSetModuleDefaultLanguage(5);
    language = getModuleDefaultLanguage();
  }).join();
  EXPECT_EQ(5u, language);
}

}  // namespace
