#include "WebKitPixmap.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "COrvanCOM.h"
#include "IPixmapPart.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "configuration/ResourceFiles.h"
#include "ospAppFolders.h"
#include "uerErrors.h"

extern char** environ;

namespace {

constexpr int kErrorOutOfMemory = 1000;
constexpr char kRenderer[] = "framecapture";

bool isKeptInURL(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
         c == '.' || c == ':' || c == '_' || c == '?' || c == '~';
}

// The renderer, in the plug-in's resource folder.
bool rendererPath(std::string* path) {
  CXString module, found;
  getModuleFileSpec(&module);
  if (module.isEmpty() || !getResourceFileSpec(CXString(kRenderer), module, 0, 0, 0, &found)) return false;
  *path = found.getUTF8String();
  return true;
}

// A new file name in the temporary folder, "Velmora" and a GUID's text.
bool outputPath(std::string* path) {
  CXString folder;
  _GUID guid;
  if (!ospGetTempDir(0, &folder) || !comGetFramework() || comGetFramework()->CoCreateGuid(&guid) != kcomSuccess) {
    return false;
  }
  const std::string braced = CXString(guid).getUTF8String();
  *path = folder.getUTF8String() + "/Velmora" + braced.substr(1, braced.size() - 2) + ".jpg";
  return true;
}

// Runs `program` with the two arguments, without a shell; true when it
// exits with status 0.
bool run(const std::string& program, const std::string& url, const std::string& output) {
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), const_cast<char*>(output.c_str()),
                  nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The JPEG file at `path` decoded; null when it is missing, empty or not
// a picture.
CInterfacePtr<IPixmap> decodedFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  CInterfacePtr<IPixmap> pixmap;
  CuerSilentScope silent;
  if (!bytes.empty()) createMemoryPixmapInstanceFromJPEG(bytes.data(), unsigned(bytes.size()), 0, 0, &pixmap);
  return pixmap;
}

}  // namespace

CXString webKitURLOf(const CXString& location) {
  const std::string text = location.getUTF8String();
  if (text.rfind("http", 0) == 0 || text.rfind("file:", 0) == 0) return location;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : text) {
    if (isKeptInURL(c)) {
      url += char(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return CXString(url.c_str());
}

ORVAN_BEGIN_INTERFACE_MAP(CWebKitPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CWebKitPixmap, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()

CWebKitPixmap::CWebKitPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CWebKitPixmap::~CWebKitPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

int CWebKitPixmap::createInstance(const CXString& location, IPixmap** out) {
  *out = nullptr;
  auto* pixmap = new (std::nothrow) CWebKitPixmap();
  if (!pixmap) return uerNoError(kErrorOutOfMemory);
  if (pixmap->initialize(location, 1)) pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  pixmap->ExternalRelease();
  return *out != nullptr;
}

int CWebKitPixmap::initialize(const CXString& location, int isLocation) {
  const std::string url = (isLocation ? webKitURLOf(location) : location).getUTF8String();
  std::string renderer, output;
  if (!rendererPath(&renderer) || !outputPath(&output)) return 0;
  CInterfacePtr<IPixmap> rendered;
  if (run(renderer, url, output)) rendered = decodedFile(output);
  unlink(output.c_str());
  if (!rendered) return 0;
  m_pixmap = rendered;
  return 1;
}

int CWebKitPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  return m_pixmap && m_pixmap->getInfo(bitsPerPixel, width, height) == kcomSuccess;
}

int CWebKitPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                                   void* buffer) {
  return m_pixmap && m_pixmap->getPixelsInRect(left, top, right, bottom, bufferSize, buffer) == kcomSuccess;
}

int CWebKitPixmap::getQuality(int* quality) {
  *quality = m_quality;
  return 1;
}

int CWebKitPixmap::setQuality(int quality) {
  m_quality = quality;
  return 1;
}

ORVAN_IMPLEMENT_IPIXMAP_PART(CWebKitPixmap)
