// Linked-file resolution (LinkedFiles.h).

#include "LinkedFiles.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CListOf.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IReferencedAssets.h"
#include "osFileSpec.h"

namespace {

using tUnits = std::u16string;

tUnits unitsOf(const CXString& text) {
  u32 count = 0;
  const unsigned short* const units = text.getUCharPtrReadOnly(&count);
  return units ? tUnits(units, units + count) : tUnits();
}

CXString textOf(const tUnits& units) {
  CXString text;
  text.append(reinterpret_cast<const unsigned short*>(units.data()), u32(units.size()));
  return text;
}

int hexDigit(char16_t unit) {
  if (unit >= '0' && unit <= '9') return unit - '0';
  if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
  if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
  return 0;
}

// Whether `bytes` is well-formed UTF-8: no stray or missing trail byte, no
// overlong form, surrogate or value past U+10FFFF.
bool isWellFormedUTF8(const std::string& bytes) {
  const u32 least[] = {0, 0x80, 0x800, 0x10000};
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char lead = bytes[i];
    size_t trail = 0;
    if (lead >= 0xF0) {
      trail = 3;
    } else if (lead >= 0xE0) {
      trail = 2;
    } else if (lead >= 0xC0) {
      trail = 1;
    } else if (lead >= 0x80) {
      return false;
    }
    if (lead > 0xF4 || bytes.size() - i <= trail) return false;
    u32 value = lead & (trail ? 0x7F >> (trail + 1) : 0x7F);
    for (size_t k = 1; k <= trail; ++k) {
      const unsigned char next = bytes[i + k];
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    if (value < least[trail] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += trail + 1;
  }
  return true;
}

// A run of escaped bytes as text: together when it is UTF-8, else each
// byte on its own.
CXString textOfEscapedRun(const std::string& bytes) {
  CXString text;
  if (isWellFormedUTF8(bytes)) {
    text.setChars(bytes.data(), u32(bytes.size()), "UTF-8");
    return text;
  }
  for (const char byte : bytes) {
    CXString one;
    one.setChars(&byte, 1, "UTF-8");
    text.append(one);
  }
  return text;
}

// The child `name` of `folder`, related to `related` (may be null).
bool lookUp(IAssetAccess* folder, const tUnits& name, IAssetAccess* related, CInterfacePtr<IAssetAccess>& found) {
  if (name.empty()) return false;
  std::vector<unsigned short> terminated(name.begin(), name.end());
  terminated.push_back(0);
  CInterfacePtr<IAssetAccess> child;
  if (folder->findRelatedAssetByName(ID_AssetRelationContains, terminated.data(), related, &child) != kcomSuccess ||
      !child) {
    return false;
  }
  found = child;
  return true;
}

bool containerOf(IAssetAccess* asset, CInterfacePtr<IAssetAccess>& container) {
  CInterfacePtr<IAssetAccess> folder;
  if (!asset || asset->getContainer(&folder) != kcomSuccess || !folder) return false;
  container = folder;
  return true;
}

bool handOut(CInterfacePtr<IAssetAccess>& found, IAssetAccess** asset) {
  *asset = found.detach();
  return true;
}

// The position of the next separator of a walked path: the form's own,
// unless a "/" past the first character comes before it; a "/" anywhere
// when the form's separator is missing.
size_t nextSeparator(const tUnits& path, char16_t separator) {
  const size_t own = path.find(separator);
  const size_t slash = path.find(u'/');
  if (own == tUnits::npos) return slash;
  return slash != tUnits::npos && slash != 0 && slash < own ? slash : own;
}

}  // namespace

CXString undoURLEscapes(const CXString& path) {
  const tUnits units = unitsOf(path);
  CXString text;
  for (size_t i = 0; i < units.size();) {
    if (units[i] != u'%') {
      const size_t plain = units.find(u'%', i);
      text.append(textOf(units.substr(i, plain == tUnits::npos ? tUnits::npos : plain - i)));
      i = plain == tUnits::npos ? units.size() : plain;
      continue;
    }
    std::string run;
    while (i < units.size() && units[i] == u'%') {
      const int high = i + 1 < units.size() ? hexDigit(units[i + 1]) : 0;
      const int low = i + 2 < units.size() ? hexDigit(units[i + 2]) : 0;
      if (high || low) run.push_back(char(high * 16 + low));
      i = std::min(i + 3, units.size());
    }
    text.append(textOfEscapedRun(run));
  }
  return text;
}

bool resolveRelativePath(IAssetAccess* document, const CXString& path, IAssetAccess** asset) {
  *asset = nullptr;
  tUnits rest = unitsOf(undoURLEscapes(path));
  const bool macintosh = !rest.empty() && rest[0] == u':';
  const tUnits parentStep = macintosh ? u"::" : u"..\\";
  const char16_t separator = macintosh ? u':' : u'\\';
  CInterfacePtr<IAssetAccess> folder;
  if (!containerOf(document, folder)) return false;
  while (rest.compare(0, parentStep.size(), parentStep) == 0 || rest.compare(0, 3, u"../") == 0) {
    CInterfacePtr<IAssetAccess> parent;
    if (!containerOf(folder, parent)) return false;
    folder = parent;
    rest.erase(0, macintosh ? 1 : 3);
  }
  if (macintosh) rest.erase(0, 1);
  for (size_t at = nextSeparator(rest, separator); at != tUnits::npos; at = nextSeparator(rest, separator)) {
    CInterfacePtr<IAssetAccess> child;
    if (!lookUp(folder, rest.substr(0, at), nullptr, child)) return false;
    folder = child;
    rest.erase(0, at + 1);
  }
  CInterfacePtr<IAssetAccess> found;
  return lookUp(folder, rest, nullptr, found) && handOut(found, asset);
}

bool resolveAbsolutePath(IAssetStoreMgr* manager, const CXString& path, IAssetAccess** asset) {
  *asset = nullptr;
  tUnits native = unitsOf(path);
  if (native.compare(0, 2, u"\\\\") == 0) {
    for (size_t at = native.find(u"\\\\"); at != tUnits::npos; at = native.find(u"\\\\", at + 1)) {
      native.erase(at, 1);
    }
  }
  if (!manager || native.empty() || native[0] != u'\\') return false;
  osFileSpec file(textOf(native));
  CInterfacePtr<IAssetAccess> found;
  return manager->createNativeFileAssetAccess(&file, &found) == kcomSuccess && found && handOut(found, asset);
}

bool relativelyResolveAbsolutePath(IAssetAccess* document, const CXString& path, IAssetAccess** asset) {
  *asset = nullptr;
  const tUnits units = unitsOf(path);
  const size_t last = units.find_last_of(u"\\:");
  CInterfacePtr<IAssetAccess> folder, found;
  return containerOf(document, folder) &&
         lookUp(folder, last == tUnits::npos ? units : units.substr(last + 1), document, found) &&
         handOut(found, asset);
}

bool resolveLinkedPath(IAssetStoreMgr* manager, IAssetAccess* document, const CXString& path, IAssetAccess** asset) {
  const tUnits units = unitsOf(path);
  const size_t colon = units.find(u':');
  if ((colon == tUnits::npos || colon == 0) && units.compare(0, 2, u"\\\\") != 0) {
    return resolveRelativePath(document, path, asset);
  }
  return resolveAbsolutePath(manager, path, asset) || relativelyResolveAbsolutePath(document, path, asset);
}

bool addResolvedAssets(IAssetStoreMgr* manager, IAssetAccess* document, IReferencedAssets* sink,
                       CListOf<CXString>* paths) {
  CXString path;
  for (u32 index = 0; paths->get(index, &path); ++index) {
    CInterfacePtr<IAssetAccess> linked;
    if (path.isEmpty() || !resolveLinkedPath(manager, document, path, &linked)) continue;
    if (sink->addReferencedAsset(linked) != kcomSuccess) return false;
  }
  return true;
}
