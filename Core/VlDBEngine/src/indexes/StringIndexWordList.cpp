#include "indexes/StringIndexWordList.h"

#include <algorithm>
#include <new>

#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

constexpr u32 kLongText = 4096;

bool wordBefore(const tWordEntry& a, const tWordEntry& b) {
  return std::lexicographical_compare(a.chars, a.chars + a.length, b.chars, b.chars + b.length);
}

}  // namespace

CStringIndexWordList::CStringIndexWordList(u32 textLength) {
  try {
    m_words.reserve(textLength > kLongText ? 4096 : 512);
  } catch (const std::bad_alloc&) {
  }
}

int CStringIndexWordList::addWord(const u16* chars, u32 length, int* isNew) {
  const tWordEntry word = {chars, length};
  const auto at = std::lower_bound(m_words.begin(), m_words.end(), word, wordBefore);
  *isNew = at == m_words.end() || wordBefore(word, *at);
  if (!*isNew) return 1;
  try {
    m_words.insert(at, word);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  return 1;
}
