// What the catalog crash writer (CatalogCrashWriter.cpp) commits, so that
// the crash trials (CatalogCrashTrials.h) can tell which transaction a
// catalog holds. Transaction t (from 1 on) gives each of the catalog's
// logical files 1 to kCrashLogicalFiles a size of its own (growing and
// shrinking from one transaction to the next) and rewrites every page of
// it, so the whole catalog is a function of t; t = 0 is the new catalog,
// whose logical files are empty. Every page begins with t, its logical
// file and its page number, so that a page names the transaction it
// belongs to.

#ifndef VLDBENGINE_TESTS_CATALOG_CRASH_PLAN_H
#define VLDBENGINE_TESTS_CATALOG_CRASH_PLAN_H

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "storage/CPhysicalFile.h"

constexpr int kCrashLogicalFiles = 3;
constexpr unsigned kCrashPageBytes = CPhysicalFile::kPageSize;
constexpr unsigned kCrashMostPages = 5;

// A hash of the numbers that choose what transaction t does.
inline unsigned crashMix(unsigned t, unsigned a, unsigned b = 0) {
  unsigned h = t * 0x9E3779B1u ^ (a + 1) * 0x85EBCA77u ^ (b + 7) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return h ^ h >> 12;
}

// The size in pages of logical file `lf` after transaction t.
inline unsigned crashSizeOf(unsigned t, int lf) { return t == 0 ? 0 : 1 + crashMix(t, unsigned(lf)) % kCrashMostPages; }

// The content of page `page` of `lf` after transaction t.
inline std::string crashPageOf(unsigned t, int lf, unsigned page) {
  std::string content(kCrashPageBytes, '\0');
  const unsigned stamp[3] = {t, unsigned(lf), page};
  std::memcpy(content.data(), stamp, sizeof stamp);
  unsigned state = crashMix(t, unsigned(lf), page);
  for (size_t i = sizeof stamp; i < content.size(); ++i) {
    state = state * 1103515245u + 12345u;
    content[i] = char(state >> 16);
  }
  return content;
}

// The transaction that a page's stamp names (the first 4 bytes).
inline unsigned crashStampOf(const std::string& page) {
  unsigned t = 0;
  if (page.size() >= sizeof t) std::memcpy(&t, page.data(), sizeof t);
  return t;
}

// The k-th logical file that transaction t writes: the order changes.
inline int crashFileOrder(unsigned t, int k) { return 1 + int((unsigned(k) + t) % kCrashLogicalFiles); }

// The k-th page that t writes of a logical file of `size` pages: front to
// back in some transactions, back to front in others.
inline unsigned crashPageOrder(unsigned t, unsigned size, unsigned k) { return t % 4 < 2 ? k : size - 1 - k; }

// Whether t writes `lf` through an object of its own that it releases
// before the commit, or through the object kept from earlier transactions.
inline bool crashThroughReleased(unsigned t, int lf) { return crashMix(t, unsigned(lf), 1) % 2 == 0; }

// Whether t commits through IPhysicalFile::flush inside its write lock,
// or at the outermost write unlock.
inline bool crashCommitsByFlush(unsigned t) { return t % 3 == 0; }

// The byte ranges (offset in the page, length) in which t writes a page,
// in the order it writes them: two to four pieces of changing size.
inline std::vector<std::pair<unsigned, unsigned>> crashPiecesOf(unsigned t, int lf, unsigned page) {
  const unsigned count = 2 + crashMix(t, unsigned(lf), page + 100) % 3;
  std::vector<std::pair<unsigned, unsigned>> pieces;
  unsigned start = 0;
  for (unsigned i = 1; i <= count; ++i) {
    const unsigned end =
        i == count ? kCrashPageBytes : start + 1 + crashMix(t, page, i) % (kCrashPageBytes - start - (count - i));
    pieces.emplace_back(start, end - start);
    start = end;
  }
  // Back to front in every other transaction.
  if (t % 2 == 0) std::reverse(pieces.begin(), pieces.end());
  return pieces;
}

#endif  // VLDBENGINE_TESTS_CATALOG_CRASH_PLAN_H
