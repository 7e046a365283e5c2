// Hearings of std::cerr: what a library writes while one is open becomes
// its texts (insertions, lone characters, line breaks), hearings of one
// thread nest, and writes of other threads, or made after the hearing,
// still reach standard error.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "CStandardErrorHearing.h"

namespace {

using tTexts = std::vector<std::string>;

TEST(CStandardErrorHearing, TheWritesOfItsThreadBecomeTexts) {
  const struct {
    const char* name;
    void (*write)();
    tTexts texts;
  } cases[] = {
      {"insertions without line breaks",
       [] { std::cerr << "Duplicate property or field node" << "Invalid date string, after day"; },
       {"Duplicate property or field node", "Invalid date string, after day"}},
      {"line breaks", [] { std::cerr << "first\nsecond" << std::endl << "third\n"; }, {"first", "second", "third"}},
      {"lone characters join the text before them", [] { std::cerr << "code " << 'x' << '7' << '\n'; }, {"code x7"}},
      {"blank texts", [] { std::cerr << "  " << std::endl << "\n" << "kept"; }, {"kept"}},
      {"nothing", [] {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    CStandardErrorHearing hearing;
    c.write();
    EXPECT_EQ(c.texts, hearing.texts());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
  }
}

TEST(CStandardErrorHearing, HearingsOfAThreadNest) {
  CStandardErrorHearing outer;
  std::cerr << "before";
  {
    CStandardErrorHearing inner;
    std::cerr << "inside";
    EXPECT_EQ(tTexts{"inside"}, inner.texts());
  }
  std::cerr << "after";
  EXPECT_EQ((tTexts{"before", "after"}), outer.texts());
}

TEST(CStandardErrorHearing, OtherThreadsAndLaterWritesReachStandardError) {
  testing::internal::CaptureStderr();
  {
    CStandardErrorHearing hearing;
    std::thread([] { std::cerr << "from another thread\n"; }).join();
    std::cerr << "heard";
    EXPECT_EQ(tTexts{"heard"}, hearing.texts());
  }
  std::cerr << "shown" << std::endl;
  EXPECT_EQ("from another thread\nshown\n", testing::internal::GetCapturedStderr());
}

}  // namespace
