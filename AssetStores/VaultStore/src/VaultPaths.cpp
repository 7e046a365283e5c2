// Names and paths of the vault folder tree (VaultFunctionsU.h).

#include <sys/stat.h>

#include <cstring>

#include "VaultFunctionsU.h"

namespace {

constexpr char kIllegalChars[] = "<>:'\"\\/|?*";

bool isIllegal(unsigned short unit) { return unit < 128 && unit != 0 && std::strchr(kIllegalChars, int(unit)); }

CXString withoutTrailingSlashes(const CXString& path) {
  u32 length = path.length();
  while (length > 0 && path.charAt(length - 1) == '/') --length;
  return path.substring(0, length);
}

}  // namespace

void replaceIllegalChars(CXString* name) {
  if (name->isEmpty()) return;
  u32 length = 0;
  unsigned short* units = name->getUCharPtrReadWrite(&length);
  if (!units) return;
  for (u32 i = 0; i < length; ++i) {
    if (isIllegal(units[i])) units[i] = '_';
  }
  name->releaseUCharPtrReadWrite(length);
}

bool vfIsValidFolderName(const CXString& name) {
  if (name.getUTF8String().size() > 255) return false;
  for (u32 i = 0; i < name.length(); ++i) {
    if (isIllegal(name.charAt(i))) return false;
  }
  return true;
}

int vfGetSubFolder(const CXString& parent, const CXString& name, CXString* out) {
  const bool slash = !parent.endsWith(CXString("/"), kStringCompareExact) &&
                     !name.startsWith(CXString("/"), kStringCompareExact);
  *out = slash ? parent + "/" + name : parent + name;
  return 1;
}

int vfGetInfo(const CXString& path, CXString* parent, CXString* name) {
  const int32 slash = path.lastIndexOf('/');
  if (parent) *parent = slash < 0 ? CXString(".") : path.substring(0, u32(slash));
  if (name) *name = slash < 0 ? path : path.substring(u32(slash) + 1, path.length() - u32(slash) - 1);
  return 1;
}

int getDecomposedPath(const CXString& path, CXString* out) {
  struct stat info;
  if (::stat(path.getCharBuf(), &info) == 0) {
    *out = path;
    return 1;
  }
  return path.getDecomposed(out);
}

std::string vfDiskPath(const CXString& path) {
  CXString disk;
  return getDecomposedPath(path, &disk) ? disk.getUTF8String() : path.getUTF8String();
}

bool strEndsWith(const char* text, const char* suffix) {
  const size_t textLength = std::strlen(text);
  const size_t suffixLength = std::strlen(suffix);
  return textLength > suffixLength && std::strcmp(text + textLength - suffixLength, suffix) == 0;
}

bool vfIsSameFileOrFolder(const osFileSpec& a, const osFileSpec& b) {
  return withoutTrailingSlashes(a) == withoutTrailingSlashes(b);
}

bool vfFolderExists(const osFileSpec& folder) {
  CXString path;
  struct stat info;
  return getDecomposedPath(folder, &path) && ::stat(path.getCharBuf(), &info) == 0 && S_ISDIR(info.st_mode);
}
