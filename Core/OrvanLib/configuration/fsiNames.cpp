// Path and name conversion of the file-sharing mapping (fsiNames.h).

#include "fsiNames.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "CFileSharingInfo.h"
#include "fsiDecompositionTable.h"

namespace {

using tUnits = std::vector<unsigned short>;

// The characters that escaping 2 stores as "^" and two hexadecimal digits.
bool isCaretEscaped(unsigned short unit) { return unit != 0 && unit < 0x80 && strchr("\"*/<>?\\^", unit); }

int hexValue(unsigned short unit) {
  if (unit >= '0' && unit <= '9') return unit - '0';
  if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
  if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
  return -1;
}

// The first kfsiMaxConvertedUnits units as a text.
CXString textOf(const tUnits& units) {
  CXString text;
  text.setUChars(units.data(), u32(std::min<size_t>(units.size(), kfsiMaxConvertedUnits)), 0);
  return text;
}

// The character that "^" and the two digits at `at` stand for, or 0.
unsigned short unescapedAt(const CXString& text, u32 at) {
  if (at + 2 >= text.length() || text.charAt(at) != '^') return 0;
  const int high = hexValue(text.charAt(at + 1));
  const int low = hexValue(text.charAt(at + 2));
  if (high < 0 || low < 0) return 0;
  const unsigned short unit = (unsigned short)(high * 16 + low);
  return isCaretEscaped(unit) ? unit : 0;
}

}  // namespace

CXString fsiClientToStored(const CXString& clientPath, u32 escaping, bool decompose) {
  static constexpr char kHex[] = "0123456789abcdef";
  tUnits stored;
  for (u32 i = 0; i < clientPath.length() && stored.size() < kfsiMaxConvertedUnits; ++i) {
    const unsigned short unit = clientPath.charAt(i);
    u16 base, mark;
    if (unit == ':') {
      stored.push_back('/');
    } else if (escaping == kfsiEscapeColon && unit == '/') {
      stored.push_back(':');
    } else if (escaping == kfsiEscapeCaretHex && isCaretEscaped(unit)) {
      stored.insert(stored.end(), {'^', (unsigned short)kHex[unit >> 4], (unsigned short)kHex[unit & 15]});
    } else if (decompose && fsiDecompose(unit, &base, &mark)) {
      stored.insert(stored.end(), {base, mark});
    } else {
      stored.push_back(unit);
    }
  }
  return textOf(stored);
}

CXString fsiStoredToClient(const CXString& storedPath, u32 escaping) {
  tUnits client;
  for (u32 i = 0; i < storedPath.length() && client.size() < kfsiMaxConvertedUnits; ++i) {
    const unsigned short unit = storedPath.charAt(i);
    const unsigned short unescaped = escaping == kfsiEscapeCaretHex ? unescapedAt(storedPath, i) : 0;
    if (unit == '/') {
      client.push_back(':');
    } else if (escaping == kfsiEscapeColon && unit == ':') {
      client.push_back('/');
    } else if (unescaped) {
      client.push_back(unescaped);
      i += 2;
    } else {
      client.push_back(unit);
    }
  }
  return textOf(client);
}

bool fsiDecompose(u16 unit, u16* base, u16* mark) {
  const auto* end = std::end(g_fsiDecompositionTable);
  const auto* found = std::lower_bound(std::begin(g_fsiDecompositionTable), end, unit,
                                       [](const tFsiDecomposition& row, u16 key) { return row.composed < key; });
  if (found == end || found->composed != unit) return false;
  *base = found->base;
  *mark = found->mark;
  return true;
}

bool fsiStaysInside(const CXString& relativePath) {
  u32 start = 0;
  for (u32 i = 0; i <= relativePath.length(); ++i) {
    if (i < relativePath.length() && relativePath.charAt(i) != '/') continue;
    const u32 length = i - start;
    const bool dots = length >= 1 && length <= 2 && relativePath.charAt(start) == '.' &&
                      (length == 1 || relativePath.charAt(start + 1) == '.');
    if (dots) return false;
    start = i + 1;
  }
  return true;
}

bool fsiPathInFolder(const char* path, const char* folder, const char** rest) {
  size_t length = strlen(folder);
  if (length == 0) return false;
  if (folder[length - 1] == '/') --length;
  if (strncmp(path, folder, length) != 0 || (path[length] != 0 && path[length] != '/')) return false;
  *rest = path + length + (path[length] == '/' ? 1 : 0);
  return true;
}
