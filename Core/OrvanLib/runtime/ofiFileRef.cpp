// File references: building them from paths and reading their paths back.

#include "ofiFileRef.h"

#include <sys/stat.h>

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

#include "CPackOwner.h"
#include "CXString.h"
#include "ofiInternal.h"
#include "ommMemory.h"
#include "platform/osMountTable.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr u32 kTextType = "text"_4cc;
constexpr u32 kUnicodeType = "UChr"_4cc;

// The mount point and the path elements behind it of an absolute path.
struct tPathElements {
  std::string mountPoint;
  std::vector<std::string> elements;
};

tPathElements splitAbsolutePath(const std::string& absolute) {
  tPathElements split;
  if (!osMountPointOf(absolute, &split.mountPoint)) split.mountPoint = "/";
  size_t position = split.mountPoint == "/" ? 0 : split.mountPoint.size();
  while (position < absolute.size() && absolute[position] == '/') {
    const size_t next = absolute.find('/', position + 1);
    const size_t end = next == std::string::npos ? absolute.size() : next;
    if (end > position + 1) split.elements.push_back(absolute.substr(position + 1, end - position - 1));
    position = end;
  }
  return split;
}

// The 'Unix' list: one record holding the path's bytes as 'PaNm'.
int putUnixPaths(unsigned char** ref, const char* path) {
  CPackOwner list, record;
  return upkNewList(&list.pack) && upkNewRec(&record.pack) &&
         upkRecPutPtr(record.pack, kofiKeyPath, kTextType, path, u32(strlen(path))) &&
         upkListAppendPack(list.pack, record.pack) && upkRecPutPack(ref, kofiKeyUnixPaths, list.pack);
}

// A reference to `path`; a full one when the path's bytes `unixPath` are
// given.
int makeFileRef(const CXString& path, const char* unixPath, unsigned char*** ref) {
  assert(ref);
  *ref = nullptr;
  const char* bytes = unixPath ? unixPath : path.getCharBuf();
  if (!bytes) return 0;
  // Not cut to the path buffers: a reference to a path too long for them
  // must not name a shorter path.
  const tPathElements split = splitAbsolutePath(ofiAbsolutePath(bytes));

  CPackOwner reference, folders;
  if (!upkNewRec(&reference.pack) || !upkRecPutCXString(reference.pack, kofiKeyPath, path) ||
      !upkNewList(&folders.pack)) {
    return 0;
  }
  const size_t folderCount = split.elements.empty() ? 0 : split.elements.size() - 1;
  for (size_t i = 0; i < folderCount; ++i) {
    if (!upkListAppendString(folders.pack, CXString(split.elements[i].c_str()))) return 0;
  }
  const CXString fileName(split.elements.empty() ? "" : split.elements.back().c_str());
  if (!upkRecPutPack(reference.pack, kofiKeyFolders, folders.pack) ||
      !upkRecPutCXString(reference.pack, kofiKeyFileName, fileName) ||
      !upkRecPutCXString(reference.pack, kofiKeyVolume, CXString(split.mountPoint.c_str()))) {
    return 0;
  }
  if (unixPath && !putUnixPaths(reference.pack, unixPath)) return 0;
  *ref = reference.release();
  return 1;
}

// The first 'Unix' path of `ref` shorter than `size` bytes, without zero
// bytes.
bool unixPathOf(unsigned char** ref, int size, std::string* path) {
  CuerSilentScope silent;
  CPackOwner list;
  u32 count = 0;
  if (!upkRecGetPack(ref, kofiKeyUnixPaths, &list.pack) || !upkCountItems(list.pack, &count)) return false;
  for (u32 i = 0; i < count; ++i) {
    CPackOwner record;
    unsigned char** bytes = nullptr;
    u32 type = 0;
    if (!upkListGetIndPack(list.pack, i, &record.pack) || !upkRecGetHdl(record.pack, kofiKeyPath, &type, &bytes)) {
      continue;
    }
    const u32 length = ommGetHdlSize(bytes);
    // A zero byte would cut the path to another one.
    const bool fits = type == kTextType && length < u32(size) && !memchr(*bytes, 0, length);
    if (fits) path->assign(reinterpret_cast<const char*>(*bytes), length);
    ommDisposeHdl(bytes);
    if (fits) return true;
  }
  return false;
}

// The path composed from the volume, the folders and the file name.
bool composedPathOf(unsigned char** ref, CXString* path) {
  CuerSilentScope silent;
  CXString composed("/"), volume, name;
  if (upkRecGetCXString(ref, kofiKeyVolume, &volume)) {
    composed = volume.startsWith(CXString("/"), kStringCompareExact) ? volume : CXString("/") + volume;
  }
  if (composed.length() > 1 && !composed.endsWith(CXString("/"), kStringCompareExact)) composed.append(CXString("/"));
  CPackOwner folders;
  u32 count = 0;
  if (!upkRecGetPack(ref, kofiKeyFolders, &folders.pack) || !upkCountItems(folders.pack, &count)) return false;
  for (u32 i = 0; i < count; ++i) {
    if (!ufiGetFolderName(ref, int(i), &name)) return false;
    composed.append(name + "/");
  }
  if (!upkRecGetCXString(ref, kofiKeyFileName, &name)) return false;
  *path = composed + name;
  return true;
}

}  // namespace

int ofiMakeUnixFileRef(const char* path, unsigned char*** ref) { return makeFileRef(CXString(path), path, ref); }

int ofiMakeMinimalFileRef(const CXString& path, unsigned char*** ref) { return makeFileRef(path, nullptr, ref); }

int ofiMakeDefaultFileRef(unsigned char*** ref) { return ofiMakeUnixFileRef("/?", ref); }

int ofiGetPathFromUnixFileRef(unsigned char** ref, int size, char* path) {
  assert(path && size >= 1);
  std::string found;
  if (!unixPathOf(ref, size, &found)) {
    CXString composed;
    if (!composedPathOf(ref, &composed) && !upkRecGetCXString(ref, kofiKeyPath, &composed)) {
      return uerNoError(kofiErrNotFound);
    }
    const char* text = composed.getCharBuf();
    if (!text) return 0;
    // Too long, or cut short by a zero unit.
    if (composed.indexOf('\0') >= 0 || strlen(text) >= size_t(size)) return uerNoError(kofiErrBadArgument);
    found = text;
  }
  memcpy(path, found.c_str(), found.size() + 1);
  return 1;
}

int ofiResolveUnixFileRef(unsigned char** ref, int size, char* path) {
  if (!ofiGetPathFromUnixFileRef(ref, size, path)) return 0;
  struct stat info;
  return noFileErr(ofiStatPath(path, &info), kofiErrNotFound, path);
}

int ofiUpdateFileRef(unsigned char*** ref) {
  char path[kofiPathBufferSize];
  CPackOwner rebuilt;
  if (!ofiResolveUnixFileRef(*ref, sizeof path, path) || !ofiMakeUnixFileRef(path, &rebuilt.pack)) return 0;
  const u32 size = ommGetHdlSize(rebuilt.pack);
  if (!ommResizeHdl(*ref, size)) return 0;
  memcpy(**ref, *rebuilt.pack, size);
  return 1;
}

int ofiDisposeFileRef(unsigned char** ref) { return upkDispose(ref); }

int ufiMakeFileRefFromFullPath(const CXString& path, unsigned char*** ref) {
  CXString absolute;
  CPackOwner reference;
  if (!ofiGetFullPath(path, &absolute) || !ofiMakeMinimalFileRef(absolute, &reference.pack) ||
      !upkRecPutCXString(reference.pack, kofiKeyGivenPath, path)) {
    return 0;
  }
  *ref = reference.release();
  return 1;
}

int ufiGetFullPath(unsigned char** ref, CXString* path) { return upkRecGetCXString(ref, kofiKeyPath, path); }

int ufiGetOwnFilePath(unsigned char** ref, CXString* path) {
  CXString given;
  bool found = false;
  {
    const CuerSilentScope silent;  // only references made from a full path have it
    found = upkRecGetCXString(ref, kofiKeyGivenPath, &given);
  }
  if (!found && !ufiGetFullPath(ref, &given)) return 0;
  const char* const text = given.getCharBuf();
  if (!text) return 0;
  const std::string whole = text;
  const size_t slash = whole.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
  std::string absolute = ofiAbsolutePath(folder.c_str());
  if (absolute.empty() || absolute.back() != '/') absolute += '/';
  *path = (absolute + whole.substr(slash == std::string::npos ? 0 : slash + 1)).c_str();
  return 1;
}

int ufiGetFileName(unsigned char** ref, CXString* name) { return upkRecGetCXString(ref, kofiKeyFileName, name); }

int ufiGetVolName(unsigned char** ref, CXString* volume) { return upkRecGetCXString(ref, kofiKeyVolume, volume); }

int ufiGetFolderCount(unsigned char** ref, int* count) {
  CPackOwner folders;
  u32 items = 0;
  if (!upkRecGetPack(ref, kofiKeyFolders, &folders.pack) || !upkCountItems(folders.pack, &items)) return 0;
  *count = int(items);
  return 1;
}

int ufiGetFolderName(unsigned char** ref, int index, CXString* name) {
  *name = "";
  CPackOwner folders;
  unsigned char** units = nullptr;
  u32 type = 0;
  if (index < 0 || !upkRecGetPack(ref, kofiKeyFolders, &folders.pack) ||
      !upkListGetIndHdl(folders.pack, u32(index), &type, &units)) {
    return 0;
  }
  if (type == kUnicodeType) name->append(reinterpret_cast<const unsigned short*>(*units), ommGetHdlSize(units) / 2);
  ommDisposeHdl(units);
  return type == kUnicodeType ? 1 : uerNoError(1003);
}
