// The text side of option paths (CUtils.h): escaping, the well-known paths
// of a user's preferences, and the readers of keys and selectors. The
// readers take paths that callers hand in, so they stop at the terminator
// whatever the text holds, and write at most five keys and values.

#include <algorithm>

#include "CUtils.h"

namespace {

typedef unsigned short tUnit;

bool endsKey(tUnit c) { return c == 0 || c == '/' || c == ':' || c == '[' || c == ']'; }

bool isEscaped(tUnit c) { return c == '\\' || c == '/' || c == ':' || c == '[' || c == ']'; }

void skipAll(const tUnit** p, tUnit c) {
  while (**p == c) ++*p;
}

void skipOne(const tUnit** p, tUnit c) {
  if (**p == c) ++*p;
}

// Reads the value at *p up to its ':' or ']' (a backslash takes the next
// character), unescaped into `value`, and leaves *p on that separator. 0
// when the value runs into the end, '/' or '['.
int readValue(const tUnit** p, CXString* value) {
  const tUnit* q = *p;
  CXString text;
  while (*q != 0 && *q != ':' && *q != '/' && *q != '[' && *q != ']') {
    if (*q == '\\') {
      ++q;
      if (*q == 0) break;
    }
    text.append(q, 1);
    ++q;
  }
  if (*q != ':' && *q != ']') return 0;
  *value = text;
  *p = q;
  return 1;
}

}  // namespace

int CUtils::escapeOptionsPathPart(const CXString& part, CXString* escaped) {
  const tUnit backslash = '\\';
  CXString text;
  for (u32 i = 0; i < part.length(); ++i) {
    const tUnit c = part.charAt(i);
    if (isEscaped(c)) text.append(&backslash, 1);
    text.append(&c, 1);
  }
  *escaped = text;
  return 1;
}

int CUtils::getUserOptionsPath(const CXString& userUID, CXString* path) {
  CXString escaped;
  escapeOptionsPathPart(userUID, &escaped);
  *path = CXString("/USRS/[UUID]:[") + escaped + "]";
  return 1;
}

int CUtils::getApplicationOptionsPath(const CXString& userUID, int withGeneralOptions, CXString* path) {
  CXString user;
  getUserOptionsPath(userUID, &user);
  *path = user + "/MoPr/[UID ]:[" + kApplicationIdentifier + "]";
  if (withGeneralOptions) *path = *path + "/SOpG";
  return 1;
}

unsigned int CUtils::optGetKeyUnicode(const unsigned short** cursor) {
  const tUnit* p = *cursor;
  skipAll(&p, '/');
  unsigned key = 0;
  for (int read = 0; read < 4 && !endsKey(*p); ++read) {
    if (*p == '\\') {
      ++p;
      // A backslash at the very end is dropped.
      if (*p == 0) break;
    }
    key = key << 8 | (*p & 0xFF);
    ++p;
  }
  *cursor = p;
  return key;
}

int CUtils::optGetKeysValuesUnicode(const unsigned short** cursor, unsigned int* keys, CXString* values,
                                    unsigned int maxCount, unsigned int* count) {
  const unsigned most = std::min(maxCount, kmaxOptionPathSelectorKeys);
  std::fill(keys, keys + most, 0u);
  const tUnit* p = *cursor;
  skipAll(&p, '/');
  skipOne(&p, '[');
  unsigned keyCount = 0;
  while (keyCount < most && *p != 0 && *p != '/' && *p != ']') {
    keys[keyCount++] = optGetKeyUnicode(&p);
    skipOne(&p, ':');
  }
  skipOne(&p, ']');
  while (*p == '[' || *p == ':') ++p;
  unsigned valueCount = 0;
  while (valueCount < most && *p != 0 && *p != '/' && *p != ']') {
    if (!readValue(&p, &values[valueCount++])) return 0;
    ++p;
    skipOne(&p, ':');
  }
  skipOne(&p, ']');
  if (valueCount != keyCount) return 0;
  *count = keyCount;
  *cursor = p;
  return 1;
}

CXString CUtils::keyToString(unsigned int key) {
  const tUnit units[4] = {tUnit(key >> 24 & 0xFF), tUnit(key >> 16 & 0xFF), tUnit(key >> 8 & 0xFF), tUnit(key & 0xFF)};
  CXString text;
  text.setUChars(units, 4, 0);
  return text;
}
