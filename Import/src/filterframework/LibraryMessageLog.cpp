// The log of the libraries' messages about files (LibraryMessageLog.h).

#include "LibraryMessageLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IMultiTypeAsset.h"
#include "ofiFiles.h"
#include "ospAppFolders.h"
#include "uStringUtils.h"

namespace {

// Control characters (a line end above all) would split the line.
std::string oneLine(const std::string& text, size_t limit) {
  std::string line = text.substr(0, limit);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string timeStamp() {
  const time_t now = time(nullptr);
  struct tm parts {};
  char text[32] = {};
  if (!localtime_r(&now, &parts) || strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts) == 0) return "-";
  return text;
}

void makeRoomFor(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && u64(status.st_size) > kLibraryMessageLogLimit) {
    rename(path.c_str(), (path + ".old").c_str());
  }
}

CXString textOf(unsigned short* units) {
  CXString text(units);
  uStringDispose(units);
  return text;
}

bool pathOf(IAssetAccess* asset, CXString* path) {
  CInterfacePtr<IUnixFileAssetAccess> file;
  unsigned short* units = nullptr;
  if (asset->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) != kcomSuccess || !file ||
      file->getPathname(&units) != kcomSuccess || !units) {
    return false;
  }
  *path = textOf(units);
  return !path->isEmpty();
}

}  // namespace

int appendLibraryMessage(const std::string& path, const CXString& subject, const std::string& message) {
  std::string name;
  try {
    name = subject.getUTF8String();
  } catch (...) {
    name.clear();
  }
  const std::string line = timeStamp() + " " + oneLine(name, kLibraryMessageMaxLength) + ": " +
                           oneLine(message, kLibraryMessageMaxLength) + "\n";
  makeRoomFor(path);
  // A log names users' files: it is opened only as a private regular file.
  const int file = ofiOpenLogDescriptor(path.c_str(), 0, 1);
  if (file < 0) return 0;
  ssize_t written = 0;
  do {
    written = write(file, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  close(file);
  return written == ssize_t(line.size());
}

int logLibraryMessage(const char* logName, const CXString& subject, const std::string& message) {
  const char* const folder = ospGetLogsDir();
  if (!folder || !*folder) return 0;
  return appendLibraryMessage(std::string(folder) + "/" + logName, subject, message);
}

CXString libraryMessageSubject(IAssetAccess* asset) {
  CXString subject;
  if (!asset) return subject;
  // A multi-type asset would make a copy to answer with a path: its
  // original is asked instead.
  CInterfacePtr<IMultiTypeAsset> multiType;
  CInterfacePtr<IAssetAccess> original;
  if (asset->QueryInterface(IID_IMultiTypeAsset, reinterpret_cast<void**>(&multiType)) == kcomSuccess && multiType &&
      multiType->getOriginalAsset(&original) == kcomSuccess && original) {
    asset = original;
  }
  if (pathOf(asset, &subject)) return subject;
  unsigned short* name = nullptr;
  if (asset->getNameInContainer(&name) == kcomSuccess && name) subject = textOf(name);
  return subject;
}
