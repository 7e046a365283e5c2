// The office service's picture of an RTF document's first page
// (RTFOfficePage.h). The picture, and the document when it is no file of
// the POSIX file store, live in a folder of the call's own in the
// temporary folder, removed before the call returns.

#include "RTFOfficePage.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "CInterfacePtr.h"
#include "COfficeService.h"
#include "CPNGPixmap.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "ospAppFolders.h"
#include "uStringUtils.h"

namespace {

namespace fs = std::filesystem;

// Larger documents are laid out by the fallback drawing only.
constexpr u64 kLargestDocument = 256ull << 20;
constexpr unsigned kChunk = 1u << 16;

// A new private folder in the temporary folder; empty when none is made.
std::string newFolder() {
  CXString temporary;
  std::string pattern =
      (ospGetTempDir(0, &temporary) ? temporary.getUTF8String() : std::string("/tmp")) + "/VelmoraRTF-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

bool copyData(IAssetAccess* asset, const std::string& path) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess ||
      size == 0 || size > kLargestDocument || stream->setPos(0) != kcomSuccess) {
    return false;
  }
  std::ofstream file(path, std::ios::binary);
  std::vector<char> chunk(kChunk);
  for (u64 done = 0; done < size && file;) {
    const unsigned length = unsigned(std::min<u64>(kChunk, size - done));
    if (stream->read(chunk.data(), length) != kcomSuccess) return false;
    file.write(chunk.data(), length);
    done += length;
  }
  file.close();
  return bool(file);
}

// The path of the asset's own file when it is one of the POSIX file
// store's, else empty: the suite reads such a file in place (read-only,
// without a lock file), and a message about it names the user's file.
std::string ownFileOf(IAssetAccess* asset) {
  CInterfacePtr<IUnixFileAssetAccess> file;
  unsigned short* units = nullptr;
  if (!asset || asset->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      !file || file->getPathname(&units) != kcomSuccess || !units) {
    return std::string();
  }
  const std::string path = CXString(units).getUTF8String();
  uStringDispose(units);
  std::error_code error;
  return fs::is_regular_file(path, error) ? path : std::string();
}

int decodedPicture(const std::string& path, IPixmap** out) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  IPixmap* pixmap = nullptr;
  if (bytes.empty() || !CPNGPixmap::createPixmap(bytes.data(), unsigned(bytes.size()), &pixmap) || !pixmap) return 0;
  *out = pixmap;
  return 1;
}

}  // namespace

int rtfOfficePage(IAssetAccess* asset, IPixmap** out, std::string* why) {
  const std::string folder = newFolder();
  if (folder.empty()) {
    *why = "no temporary folder for the office service";
    return 0;
  }
  const std::string own = ownFileOf(asset), picture = folder + "/page.png";
  const std::string document = own.empty() ? folder + "/document.rtf" : own;
  std::vector<std::string> reply;
  int made = 0;
  if (own.empty() && !copyData(asset, document)) {
    *why = "the document's data cannot be read";
  } else if (COfficeService::shared().call({"render-page", document, picture}, &reply, why) &&
             !(made = decodedPicture(picture, out))) {
    *why = "the office suite's picture cannot be read";
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return made;
}
