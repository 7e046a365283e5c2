// What the crash writer (PagedFileCrashWriter.cpp) writes, so that the crash
// test (CPagedFileCrashTest.cpp) can replay it: in round r, transaction k
// writes a few pages, some of them twice, and every eighth transaction first
// grows the file by one page, which it then writes as well.

#ifndef VLDBENGINE_TESTS_CRASH_WRITER_PLAN_H
#define VLDBENGINE_TESTS_CRASH_WRITER_PLAN_H

#include <string>
#include <vector>

constexpr unsigned kCrashPageSize = 512;
constexpr unsigned kCrashInitialPages = 64;

inline bool crashGrows(unsigned k) { return k % 8 == 0; }

// The pages transaction k writes, in order, for a file of `size` pages (its
// size after the growth, if any); a page may come twice.
inline std::vector<unsigned> crashPagesOf(unsigned round, unsigned k, unsigned size) {
  std::vector<unsigned> pages;
  const unsigned count = 1 + (round * 31 + k * 17) % 6;
  for (unsigned j = 0; j < count; ++j) pages.push_back((round * 101 + k * 37 + j * 53) % size);
  if (crashGrows(k)) pages.push_back(size - 1);
  if (k % 3 == 0) pages.push_back(pages.front());
  return pages;
}

// The content of the j-th write of transaction k (round 0, transaction 0:
// the file's initial pages).
inline std::string crashContent(unsigned round, unsigned k, unsigned page, unsigned j) {
  std::string content(kCrashPageSize, '\0');
  unsigned state = round * 7919u + k * 104729u + page * 31u + j * 3u + 1u;
  for (char& byte : content) {
    state = state * 1103515245u + 12345u;
    byte = char(state >> 16);
  }
  return content;
}

#endif  // VLDBENGINE_TESTS_CRASH_WRITER_PLAN_H
