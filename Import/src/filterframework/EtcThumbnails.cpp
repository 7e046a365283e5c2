// The etc folder's thumbnail files (EtcThumbnails.h).

#include "EtcThumbnails.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "IAssetAccess.h"
#include "comsComponentsFactory.h"
#include "ospAppFolders.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

CXString takeText(unsigned short* units) {
  CXString text(units);
  uStringDispose(units);
  return text;
}

}  // namespace

CXString etcThumbnailExtension(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  CuerSilentScope silent;
  return asset->getFileNameExtension(&units) == kcomSuccess && units ? takeText(units) : CXString();
}

CXString etcThumbnailMacType(IAssetAccess* asset) {
  unsigned short *type = nullptr, *creator = nullptr;
  CuerSilentScope silent;
  if (asset->getMacFileInfo(&type, &creator) != kcomSuccess) return CXString();
  if (creator) uStringDispose(creator);
  return type ? takeText(type) : CXString();
}

std::string etcThumbnailPath(const std::string& name) {
  return std::string(ospGetEtcDir()) + "/ConfigurableImport_Thumbnails/" + name;
}

std::string etcThumbnailName(CXString text) {
  text.toUpper();
  std::string name;
  for (const char c : text.getUTF8String()) name += c == ' ' ? std::string("%20") : std::string(1, c);
  return name + ".jpg";
}

int etcThumbnailFile(const std::string& path, IPixmap** pixmap) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 1 ||
      u64(status.st_size) > 0xFFFFFFFFu) {
    return 0;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CuerSilentScope silent;
  return !bytes.empty() && bytes.size() == u64(status.st_size) &&
         createMemoryPixmapInstanceFromJPEG(bytes.data(), unsigned(bytes.size()), 0, 0, pixmap) == kcomSuccess;
}
