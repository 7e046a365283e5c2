// The process's language and locale: fallbacks before the product
// information is set, the preference Language afterwards, the same answers
// for threads that ask at once.

#include "uiuLanguage.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CCommonPreferences.h"
#include "CLocaleDescriptor.h"
#include "CPrefs.h"
#include "PrefsTestSupport.h"
#include "runtime/uiuLanguageInternal.h"

namespace {

// Each case starts, and leaves the process, without a language or locale,
// which the process otherwise keeps once known.
class ProcessLanguage : public ::testing::Test {
 protected:
  void SetUp() override { uiuForgetProcessLocale(); }
  void TearDown() override { uiuForgetProcessLocale(); }
};

TEST_F(ProcessLanguage, FallsBackUntilTheProductIsSetThenReadsThePreference) {
  PrefsRegistry registry;
  EXPECT_EQ(1u, uiuGetModuleDefaultLanguage());
  EXPECT_EQ("en", utf8Of(uiuGetCurrentLocale()));

  setProduct("LanguageTest");
  CCommonPreferences::load();  // writes the defaults first
  ASSERT_EQ(1, CPrefs().setPrefString(kprefLanguageKey, CXString("de")));
  unsigned german = 0;
  CLocaleDescriptor::getLanguageID(CXString("de"), &german);
  EXPECT_EQ(german, uiuGetModuleDefaultLanguage());
  EXPECT_EQ("de", utf8Of(uiuGetCurrentLocale()));
}

TEST_F(ProcessLanguage, ThreadsAskingAtOnceGetTheSameAnswers) {
  PrefsRegistry registry;
  setProduct("LanguageTest");
  CCommonPreferences::load();
  CPrefs().setPrefString(kprefLanguageKey, CXString("fr"));
  uiuInvalidateModuleDefaultLanguage();
  constexpr int kThreads = 8;
  std::vector<unsigned> languages(kThreads);
  std::vector<std::string> locales(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      languages[i] = uiuGetModuleDefaultLanguage();
      locales[i] = utf8Of(uiuGetCurrentLocale());
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 1; i < kThreads; ++i) {
    EXPECT_EQ(languages[0], languages[i]);
    EXPECT_EQ(locales[0], locales[i]);
  }
  EXPECT_EQ("fr", locales[0]);
}

TEST_F(ProcessLanguage, AnUnknownInputLanguageIsEnglish) {
  PrefsRegistry registry;
  setProduct("LanguageTest");
  EXPECT_EQ(1u, uiuGetInputLanguage());
}

}  // namespace
