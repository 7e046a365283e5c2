// The log of the libraries' messages: one whole line a message, with its
// time and file, whatever the message holds and however many threads
// write at once, and a log grown past its limit set aside.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CXString.h"
#include "LibraryMessageLog.h"
#include "TestFolder.h"

namespace {

std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LibraryMessageLog, EachMessageIsOneLineWithItsTimeAndFile) {
  TestFolder folder;
  const std::string log = folder.path("Filter.log");
  const struct {
    std::string message, logged;
  } cases[] = {
      {"error (1234): Illegal character", "error (1234): Illegal character"},
      {"two\nlines\r\n", "two lines"},
      {"tab\there", "tab here"},
      {std::string(3000, 'x'), std::string(kLibraryMessageMaxLength, 'x')},
  };
  for (const auto& c : cases) ASSERT_EQ(1, appendLibraryMessage(log, CXString("/docs/\xC3\xA4.pdf"), c.message));
  const std::vector<std::string> lines = linesOf(log);
  ASSERT_EQ(std::size(cases), lines.size());
  const std::regex stamp("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} /docs/\xC3\xA4\\.pdf: (.*)$");
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[i], match, stamp)) << lines[i];
    EXPECT_EQ(cases[i].logged, match[1].str());
  }
}

TEST(LibraryMessageLog, LinesOfManyThreadsStayWhole) {
  TestFolder folder;
  const std::string log = folder.path("Filter.log");
  constexpr int kThreads = 8, kLines = 200;
  const std::string message(300, 'm');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i)
        appendLibraryMessage(log, CXString(("file" + std::to_string(t)).c_str()), message);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<std::string> lines = linesOf(log);
  ASSERT_EQ(size_t(kThreads * kLines), lines.size());
  for (const std::string& line : lines) EXPECT_EQ(0u, line.size() - line.rfind(": " + message) - message.size() - 2);
}

TEST(LibraryMessageLog, ALinkInThePlaceOfTheLogIsNotFollowed) {
  TestFolder folder;
  const std::string target = folder.writeFile("elsewhere.txt", "kept\n");
  const std::string log = folder.path("Filter.log");
  ASSERT_EQ(0, symlink(target.c_str(), log.c_str()));
  EXPECT_EQ(0, appendLibraryMessage(log, CXString("a.pdf"), "not written"));
  EXPECT_EQ(std::vector<std::string>{"kept"}, linesOf(target));
}

TEST(LibraryMessageLog, ALogPastItsLimitIsSetAside) {
  TestFolder folder;
  const std::string log = folder.path("Filter.log");
  {
    std::ofstream full(log);
    full << std::string(kLibraryMessageLogLimit + 1, 'o');
  }
  ASSERT_EQ(1, appendLibraryMessage(log, CXString("a.pdf"), "fresh"));
  EXPECT_EQ(1u, linesOf(log).size());
  std::ifstream old(log + ".old", std::ios::ate);
  EXPECT_EQ(std::streamoff(kLibraryMessageLogLimit + 1), std::streamoff(old.tellg()));
}

}  // namespace
