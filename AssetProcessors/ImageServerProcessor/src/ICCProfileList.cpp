// The ICC profile list (ICCProfileList.h). A profile's header comes from
// outside: its colour space is read through the bounded reader.

#include "ICCProfileList.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "CByteReader.h"
#include "CFileSharingInfo.h"
#include "FourCharCode.h"
#include "upkPack.h"

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kMaxPath = 1022;
constexpr u32 kProfileListKey = "PrfL"_4cc;
constexpr u32 kTextType = "text"_4cc;

const struct {
  u32 header;
  u32 key;
} kSpaces[] = {
    {"XYZ "_4cc, "XYZ "_4cc}, {"Lab "_4cc, "LAB "_4cc}, {"Luv "_4cc, "LUV "_4cc}, {"YCbr"_4cc, "YCbr"_4cc},
    {"Yxy "_4cc, "YXY "_4cc}, {"RGB "_4cc, "RGB "_4cc}, {"GRAY"_4cc, "Gray"_4cc}, {"HSV "_4cc, "HSV "_4cc},
    {"HLS "_4cc, "HLS "_4cc}, {"CMYK"_4cc, "CMYK"_4cc}, {"CMY "_4cc, "CMY "_4cc},
};

struct CloseDir {
  void operator()(DIR* folder) const { closedir(folder); }
};
struct CloseFile {
  void operator()(FILE* file) const { fclose(file); }
};

// The data colour space of the profile at `path`; false when the file is
// not longer than its header or the header cannot be read.
bool headerSpace(const char* path, u32* space) {
  const std::unique_ptr<FILE, CloseFile> file(fopen(path, "rb"));
  struct stat status {};
  if (!file || fstat(fileno(file.get()), &status) != 0 || status.st_size <= off_t(kHeaderSize)) return false;
  u8 header[kHeaderSize];
  if (fread(header, 1, kHeaderSize, file.get()) != kHeaderSize) return false;
  CByteReader reader(header, sizeof header);
  reader.skip(16);
  *space = reader.readBE32();
  return !reader.failed();
}

// The nested record and its list under `key`, new ones when the pack has
// none. The caller disposes of both.
bool takeEntry(unsigned char** list, u32 key, unsigned char*** record, unsigned char*** profiles) {
  unsigned char has = 0;
  if (!upkRecHasKey(list, key, &has)) return false;
  if (has) return upkRecGetPack(list, key, record) && upkRecGetPack(*record, kProfileListKey, profiles);
  return upkNewRec(record) && upkNewList(profiles);
}

}  // namespace

bool CICCProfileList::colorSpaceKey(u32 headerSpace, u32* key) {
  for (const auto& space : kSpaces) {
    if (space.header == headerSpace) return *key = space.key, true;
  }
  return false;
}

int CICCProfileList::appendListEntry(const char* path, u32 key, unsigned char** list) {
  CXString zone, server, volume, inVolume;
  if (!m_shares.mapFromUnixPath(path, &zone, &server, &volume, &inVolume)) return 0;
  const std::string text = volume.getUTF8String() + ":" + inVolume.getUTF8String();
  unsigned char** record = nullptr;
  unsigned char** profiles = nullptr;
  const int done = takeEntry(list, key, &record, &profiles) &&
                   upkListAppendPtr(profiles, kTextType, text.data(), u32(text.size())) &&
                   upkRecPutPack(record, kProfileListKey, profiles) && upkRecPutPack(list, key, record);
  upkDispose(profiles);
  upkDispose(record);
  return done;
}

void CICCProfileList::addFile(const char* path, unsigned char** list) {
  char real[PATH_MAX];
  u32 space = 0;
  u32 key = 0;
  if (!realpath(path, real) || !headerSpace(real, &space) || !colorSpaceKey(space, &key)) return;
  // A profile that cannot be named for the clients is simply not listed.
  appendListEntry(real, key, list);
}

int CICCProfileList::parseDir(const char* folder, unsigned char** list) {
  const std::unique_ptr<DIR, CloseDir> listing(opendir(folder));
  if (!listing) return 1;
  while (const dirent* entry = readdir(listing.get())) {
    if (entry->d_name[0] == '.') continue;
    std::string path = std::string(folder) + "/" + entry->d_name;
    if (path.size() > kMaxPath) path.resize(kMaxPath);
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      parseDir(path.c_str(), list);
    } else {
      addFile(path.c_str(), list);
    }
  }
  return 1;
}
