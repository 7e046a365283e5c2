// The etc folder's thumbnail files (EtcThumbnails.h).

#include "EtcThumbnails.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "comsComponentsFactory.h"
#include "ospAppFolders.h"
#include "uerErrors.h"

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
