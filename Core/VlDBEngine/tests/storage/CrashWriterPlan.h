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

// Bytes drawn from `state`.
inline void crashFill(unsigned state, char* bytes, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] = char(state >> 16);
  }
}

// The content of the j-th write of transaction k (round 0, transaction 0:
// the file's initial pages). Most writes change a few bytes of what the page
// held, as index and record updates do, and so are journaled as changed
// ranges; every fifth gives the page new content throughout.
inline std::string crashContent(unsigned round, unsigned k, unsigned page, unsigned j) {
  std::string content(kCrashPageSize, '\0');
  const unsigned state = round * 7919u + k * 104729u + page * 31u + j * 3u + 1u;
  if (k != 0 && (k + j) % 5 == 0) {
    crashFill(state, content.data(), kCrashPageSize);
    return content;
  }
  constexpr unsigned kChanged = 24;
  crashFill(page * 31u + 1u, content.data(), kCrashPageSize);
  crashFill(state, content.data() + state % (kCrashPageSize - kChanged), kChanged);
  return content;
}

#endif  // VLDBENGINE_TESTS_CRASH_WRITER_PLAN_H
