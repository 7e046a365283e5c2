#include "indexes/StringIndexWordList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

constexpr u32 kLongText = 4096;

bool wordBefore(const tWordEntry& a, const tWordEntry& b) {
  if (a.length != b.length) return a.length < b.length;
  return a.length != 0 && std::memcmp(a.chars, b.chars, a.length * sizeof(u16)) < 0;
}

}  // namespace

int CStringIndexWordList::spill() {
  try {
    m_words.reserve(m_textLength > kLongText ? 4096 : 512);
  } catch (const std::bad_alloc&) {
  }
  try {
    m_words.assign(m_own, m_own + m_ownCount);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  std::sort(m_words.begin(), m_words.end(), wordBefore);
  m_spilled = true;
  return 1;
}

int CStringIndexWordList::addWord(const u16* chars, u32 length, int* isNew) {
  const tWordEntry word = {chars, length};
  if (!m_spilled) {
    *isNew = std::none_of(m_own, m_own + m_ownCount, [&](const tWordEntry& held) {
      return held.length == length && (length == 0 || std::memcmp(held.chars, chars, length * sizeof(u16)) == 0);
    });
    if (!*isNew) return 1;
    if (m_ownCount < kOwnWords) {
      m_own[m_ownCount++] = word;
      return 1;
    }
    if (!spill()) return 0;
  }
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
