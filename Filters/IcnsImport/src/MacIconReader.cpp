// Reading the elements of Macintosh icon family files (MacIconReader.h).

#include "MacIconReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "CByteReader.h"
#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "IPlugInModule.h"
#include "StreamBytes.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorNoMemory = 1000;
constexpr u64 kHeadSize = 8;

// {FF23B391-3671-11D6-B624-0050BAEBA6C7}
constexpr _GUID kPngImportClass = {0xFF23B391, 0x3671, 0x11D6, {0xB6, 0x24, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {2B2F4C50-C28B-11D3-8FE3-0080AD80C556}
constexpr _GUID kJpegImportClass = {0x2B2F4C50, 0xC28B, 0x11D3, {0x8F, 0xE3, 0x00, 0x80, 0xAD, 0x80, 0xC5, 0x56}};
// {258FE5D6-8F12-4B65-A1AC-2BF45FF056E6}
constexpr _GUID kJpeg2000ImportClass = {0x258FE5D6, 0x8F12, 0x4B65, {0xA1, 0xAC, 0x2B, 0xF4, 0x5F, 0xF0, 0x56, 0xE6}};

// The depth of embedded images being decoded on this thread: an image
// inside an image goes one deeper.
constexpr int kMaxEmbeddingDepth = 4;
thread_local int t_embeddingDepth = 0;

class CEmbeddingLevel {
 public:
  CEmbeddingLevel() { ++t_embeddingDepth; }
  ~CEmbeddingLevel() { --t_embeddingDepth; }
  CEmbeddingLevel(const CEmbeddingLevel&) = delete;
  CEmbeddingLevel& operator=(const CEmbeddingLevel&) = delete;
};

// The filter that decodes the embedded image that starts with `start`
// (12 bytes); false when no signature matches.
bool embeddedImageFilter(const u8* start, _GUID* classID) {
  static const u8 kPng[] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
  static const u8 kJpeg[] = {255, 216, 255};
  static const u8 kJpeg2000Codestream[] = {255, 79, 255};
  static const u8 kJpeg2000File[] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 135, 10};
  if (std::memcmp(start, kPng, sizeof kPng) == 0) {
    *classID = kPngImportClass;
  } else if (std::memcmp(start, kJpeg, sizeof kJpeg) == 0) {
    *classID = kJpegImportClass;
  } else if (std::memcmp(start, kJpeg2000Codestream, sizeof kJpeg2000Codestream) == 0 ||
             std::memcmp(start, kJpeg2000File, sizeof kJpeg2000File) == 0) {
    *classID = kJpeg2000ImportClass;
  } else {
    return false;
  }
  return true;
}

// Run-length data of `channels` planes of `pixels` bytes each into
// interleaved pixels: a control byte b with bit 7 set repeats the next
// byte b - 125 times, another one copies the next b + 1 bytes; counts are
// cut to the bytes the plane still lacks. False when the data end first.
bool decodeIconRunLength(CByteReader data, unsigned channels, u64 pixels, u8* out) {
  for (unsigned channel = 0; channel < channels; ++channel) {
    u64 written = 0;
    while (written < pixels) {
      const u8 control = data.readU8();
      const bool repeat = control & 0x80;
      const u64 count = std::min<u64>(repeat ? control - 125u : control + 1u, pixels - written);
      if (repeat) {
        const u8 value = data.readU8();
        for (u64 i = 0; i < count; ++i) out[(written + i) * channels + channel] = value;
      } else {
        const u8* bytes = data.readBytes(count);
        for (u64 i = 0; bytes && i < count; ++i) out[(written + i) * channels + channel] = bytes[i];
      }
      if (data.failed()) return false;
      written += count;
    }
  }
  return true;
}

u8 highByte(u16 component) { return u8(component >> 8); }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CMacIconReader, CRasterPixmap)
ORVAN_INTERFACE_PART(CMacIconReader, IID_IMultiPage, IMultiPage)
ORVAN_END_INTERFACE_MAP()

CMacIconReader* CMacIconReader::newReader() {
  CMacIconReader* reader = new (std::nothrow) CMacIconReader;
  if (!reader) uerNoError(kErrorNoMemory);
  return reader;
}

bool CMacIconReader::isMacIconStream(IDataStream* stream) {
  std::string start;
  return streamSizeOf(stream) > 3 && readStreamRange(stream, 0, 4, &start) && start == "icns";
}

bool CMacIconReader::isMacIconAsset(IAssetAccess* asset) {
  CInterfacePtr<IDataStream> stream;
  return asset && asset->getDataStream(0, &stream) == kcomSuccess && isMacIconStream(stream);
}

bool CMacIconReader::initialize(IAssetAccess* asset, IUnknown* host) {
  if (!host || !asset || asset->getDataStream(0, &m_stream) != kcomSuccess || !isMacIconStream(m_stream)) {
    m_stream = nullptr;
    return false;
  }
  m_size = streamSizeOf(m_stream);
  if (!parseIconList()) {
    m_stream = nullptr;
    return false;
  }
  m_host = host;
  m_initialized = true;
  return true;
}

bool CMacIconReader::parseIconList() {
  std::string head;
  if (!readStreamRange(m_stream, m_size, 4, 4, &head)) return false;
  const u32 total = CByteReader(head.data(), head.size()).readBE32();
  if (total <= 7) return false;
  u64 left = total - kHeadSize, position = kHeadSize;
  while (left > kHeadSize) {
    if (!readStreamRange(m_stream, m_size, position, kHeadSize, &head)) return false;
    CByteReader fields(head.data(), head.size());
    const u32 type = fields.readBE32();
    const u64 length = std::min<u64>(fields.readBE32(), left);
    if (length <= 7) return false;
    left -= length;
    const tIconEntry entry = {type, position + kHeadSize, u32(length - kHeadSize)};
    position += length;
    tIconInfo info;
    if (!getInfoFromIconID(type, &info)) continue;
    if (isMaskIconID(type)) {
      m_masks.push_back(entry);
      continue;
    }
    const int preference = iconPreferenceOf(type);
    const auto later = std::find_if(m_pages.begin(), m_pages.end(),
                                    [&](const tIconEntry& page) { return iconPreferenceOf(page.type) > preference; });
    m_pages.insert(later, entry);
  }
  return true;
}

tResultCode CMacIconReader::getPageCount(unsigned* count) {
  if (!m_initialized) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  *count = unsigned(m_pages.size());
  return kcomSuccess;
}

tResultCode CMacIconReader::getMaxSizes(unsigned* width, unsigned* height) {
  for (const tIconEntry& page : m_pages) {
    tIconInfo info;
    if (!getInfoFromIconID(page.type, &info) || info.width == 0) continue;
    *width = info.width;
    *height = info.height;
    return kcomSuccess;
  }
  return kcomFailure;
}

tResultCode CMacIconReader::setPage(unsigned page) {
  if (!m_initialized || page >= m_pages.size()) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  if (m_current == int(page)) return kcomSuccess;
  m_current = -1;
  m_image.clear();
  m_mask.clear();
  m_maskBits = 0;
  m_embedded = nullptr;
  const tIconEntry& entry = m_pages[page];
  bool decoded = false;
  try {
    decoded = entry.type == kEmbeddedImageType ? createPixmapFromEntry(entry) : decodeElement(entry);
  } catch (const std::bad_alloc&) {
    uerNoError(kErrorNoMemory);
    return kcomFailure;
  }
  if (!decoded) {
    m_image.clear();
    m_mask.clear();
    m_maskBits = 0;
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  m_current = int(page);
  return kcomSuccess;
}

bool CMacIconReader::decodeElement(const tIconEntry& entry) {
  tIconInfo info;
  if (!getInfoFromIconID(entry.type, &info)) return false;
  const u64 rowBytes = (u64(info.bitsPerPixel) * info.width + 7) / 8;
  const u64 bytes = rowBytes * info.height;
  std::string data;
  if (!readStreamRange(m_stream, m_size, entry.offset, entry.size, &data)) return false;
  m_image.assign(bytes, 0);
  CByteReader reader(data.data(), data.size());
  const bool wholeBytes = info.bitsPerPixel % 8 == 0;
  // 24-bit elements are run-length coded unless they hold exactly the raw
  // pixels: coded data of noisy icons come out longer than the pixels.
  // The 128-pixel element's coded data follow four zero bytes.
  const bool coded = wholeBytes && (info.bitsPerPixel == 24 ? data.size() != bytes : data.size() < bytes);
  if (coded) {
    if (entry.type == iconType("it32") && reader.startsWith("\0\0\0\0", 4)) reader.skip(4);
    if (!decodeIconRunLength(reader, info.bitsPerPixel / 8, u64(info.width) * info.height, m_image.data()))
      return false;
  } else {
    if (data.size() < bytes) return false;
    std::memcpy(m_image.data(), data.data(), bytes);
  }
  m_info = info;
  if (info.bitsPerPixel == 1) {
    // The 1-bit mask follows the bitmap in the same element.
    if (data.size() >= 2 * bytes) {
      m_mask.assign(data.begin() + std::ptrdiff_t(bytes), data.begin() + std::ptrdiff_t(2 * bytes));
      m_maskBits = 1;
    }
  } else {
    const auto mask = std::find_if(m_masks.begin(), m_masks.end(), [&](const tIconEntry& candidate) {
      tIconInfo maskInfo;
      return getInfoFromIconID(candidate.type, &maskInfo) && maskInfo.width == info.width &&
             maskInfo.height == info.height;
    });
    if (mask != m_masks.end()) readMask(*mask, info);
  }
  m_outputBits = (info.bitsPerPixel == 1 ? 8 : 24) + (m_maskBits ? 8 : 0);
  describeImage(m_outputBits, info.width, info.height);
  return true;
}

bool CMacIconReader::readMask(const tIconEntry& entry, const tIconInfo& info) {
  m_maskBits = 8;
  const u64 bytes = std::min<u64>(entry.size, u64(info.width) * info.height);
  std::string data;
  // What the file holds of the mask gives alpha; rows past it stay opaque.
  const u64 available = entry.offset < m_size ? std::min(bytes, m_size - entry.offset) : 0;
  if (!readStreamRange(m_stream, m_size, entry.offset, available, &data)) return false;
  m_mask.assign(data.begin(), data.end());
  return true;
}

bool CMacIconReader::createPixmapFromEntry(const tIconEntry& entry) {
  if (entry.size == 0 || t_embeddingDepth >= kMaxEmbeddingDepth) return false;
  const CEmbeddingLevel level;
  std::string data;
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IAssetStoreMgr> stores;
  CInterfacePtr<IFilterMgr> filters;
  CInterfacePtr<IAssetAccess> asset;
  if (!readStreamRange(m_stream, m_size, entry.offset, entry.size, &data) ||
      createMemoryStreamInstance(&stream) != kcomSuccess || stream->write(data.data(), data.size()) != 0 ||
      stream->setPos(0) != 0 ||
      m_host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&stores)) != kcomSuccess || !stores ||
      m_host->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)) != kcomSuccess || !filters ||
      stores->createTempAssetAccessFromData(nullptr, stream, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            &asset) != kcomSuccess ||
      !asset)
    return false;
  void* preview = nullptr;
  _GUID classID;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IFilter1> filter;
  if (data.size() > 12 && embeddedImageFilter(reinterpret_cast<const u8*>(data.data()), &classID) &&
      filters->getModule(classID, &module) == kcomSuccess && module &&
      module->QueryInterface(IID_IFilter1, reinterpret_cast<void**>(&filter)) == kcomSuccess && filter &&
      filter->getPreview(asset, 0, IID_IPixmap, 0, 0, &preview) == kcomSuccess && preview) {
    takeEmbedded(static_cast<IPixmap*>(preview));
    return true;
  }
  // The general preview reads an icon family with this reader again.
  if (data.compare(0, 4, "icns") == 0) return false;
  preview = nullptr;
  CInterfacePtr<IAssetAccess> source;
  if (filters->getPreview(asset, IID_IPixmap, 0, 0, &preview, &source) != kcomSuccess || !preview) return false;
  takeEmbedded(static_cast<IPixmap*>(preview));
  return true;
}

void CMacIconReader::takeEmbedded(IPixmap* pixmap) {
  m_embedded = pixmap;
  pixmap->Release();
}

tResultCode CMacIconReader::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  if (m_embedded) return m_embedded->getInfo(bitsPerPixel, width, height);
  return CRasterPixmap::getInfo(bitsPerPixel, width, height);
}

tResultCode CMacIconReader::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                            unsigned bufferSize, void* buffer) {
  if (m_embedded) return m_embedded->getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
  return CRasterPixmap::getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
}

tResultCode CMacIconReader::getQuality(int* quality) {
  if (m_embedded) return m_embedded->getQuality(quality);
  return CRasterPixmap::getQuality(quality);
}

tResultCode CMacIconReader::setQuality(int quality) {
  if (m_embedded) return m_embedded->setQuality(quality);
  return CRasterPixmap::setQuality(quality);
}

tResultCode CMacIconReader::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                       unsigned char* out) {
  // An embedded page's pixels come from its pixmap; a failed page has none.
  if (m_current < 0 || m_image.empty()) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  const tIconInfo& info = m_info;
  const u64 rowBytes = (u64(info.bitsPerPixel) * info.width + 7) / 8;
  const bool alpha = m_maskBits != 0;
  for (unsigned y = top; y < bottom; ++y) {
    const u8* row = &m_image[y * rowBytes];
    // The mask's row, when the file holds it.
    const u64 maskRowBytes = m_maskBits == 1 ? rowBytes : info.width;
    const u8* maskRow = alpha && (u64(y) + 1) * maskRowBytes <= m_mask.size() ? &m_mask[y * maskRowBytes] : nullptr;
    for (unsigned x = left; x < right; ++x) {
      switch (info.bitsPerPixel) {
        case 1:
          *out++ = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
          break;
        case 4: {
          const auto& color = g_4BitDefault[x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4];
          for (u16 component : color) *out++ = highByte(component);
          break;
        }
        case 8:
          for (u16 component : g_8BitDefault[row[x]]) *out++ = highByte(component);
          break;
        default:
          out = std::copy_n(&row[u64(x) * 3], 3, out);
          break;
      }
      if (!alpha) continue;
      if (!maskRow)
        *out++ = 255;
      else if (m_maskBits == 1)
        *out++ = (maskRow[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
      else
        *out++ = maskRow[x];
    }
  }
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CMacIconReader, IMultiPage)

tResultCode CMacIconReader::XIMultiPage::getPageCount(unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CMacIconReader, IMultiPage);
  return pThis->getPageCount(count);
}

tResultCode CMacIconReader::XIMultiPage::setPage(unsigned index) {
  ORVAN_METHOD_PROLOGUE(CMacIconReader, IMultiPage);
  return pThis->setPage(index);
}

tResultCode CMacIconReader::XIMultiPage::getMaxSizes(unsigned* width, unsigned* height) {
  ORVAN_METHOD_PROLOGUE(CMacIconReader, IMultiPage);
  return pThis->getMaxSizes(width, height);
}
