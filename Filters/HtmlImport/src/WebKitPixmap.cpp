#include "WebKitPixmap.h"

#include <new>
#include <string>

#include "COrvanCOM.h"
#include "HeadlessBrowsers.h"
#include "IPixmapPart.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorOutOfMemory = 1000;

bool isKeptInURL(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
         c == '.' || c == ':' || c == '_' || c == '?' || c == '~';
}

// The JPEG `bytes` decoded; null when they are not a picture.
CInterfacePtr<IPixmap> decoded(std::string& bytes) {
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

int CWebKitPixmap::createInstance(const CXString& location, IPixmap** out, unsigned side) {
  *out = nullptr;
  auto* pixmap = new (std::nothrow) CWebKitPixmap();
  if (!pixmap) return uerNoError(kErrorOutOfMemory);
  if (pixmap->initialize(location, 1, side)) pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  pixmap->ExternalRelease();
  return *out != nullptr;
}

int CWebKitPixmap::initialize(const CXString& location, int isLocation, unsigned side) {
  const std::string url = (isLocation ? webKitURLOf(location) : location).getUTF8String();
  std::string jpeg;
  if (!CHeadlessBrowsers::shared().capture(url, &jpeg, side)) return 0;
  CInterfacePtr<IPixmap> rendered = decoded(jpeg);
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
