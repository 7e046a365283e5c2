// Reading Macintosh IPLab images (IPLabReader.h).

#include "IPLabReader.h"

#include <new>
#include <string>

#include "CByteReader.h"
#include "StreamBytes.h"
#include "uerErrors.h"

namespace {

constexpr int kErrorNoMemory = 1000;
constexpr u64 kHeaderBytes = 2120;
constexpr u8 kLastDataType = 8;

}  // namespace

const tIPLabDepth g_macFormatToBitsPerPixel[9] = {{8, 8},  {16, 8},  {32, 8}, {32, 8}, {16, 24},
                                                  {32, 24}, {16, 8}, {16, 8}, {48, 24}};

ORVAN_BEGIN_INTERFACE_MAP(CMacIPLabReader, CRasterPixmap)
ORVAN_INTERFACE_PART(CMacIPLabReader, IID_IMultiPage, IMultiPage)
ORVAN_END_INTERFACE_MAP()

CMacIPLabReader* CMacIPLabReader::newReader() {
  CMacIPLabReader* reader = new (std::nothrow) CMacIPLabReader;
  if (!reader) uerNoError(kErrorNoMemory);
  return reader;
}

bool CMacIPLabReader::isIPLabAsset(IAssetAccess* asset, bool* macintosh) {
  CuerSilentScope silent;
  CInterfacePtr<IDataStream> stream;
  std::string start;
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !readStreamRange(stream, 0, 4, &start))
    return false;
  *macintosh = false;
  if (start == "iiii" || start == "mmmm") return true;
  std::string type;
  if (start[1] != '.' || !readStreamRange(stream, 4, 2, &type) || type[0] != 0 || u8(type[1]) > kLastDataType)
    return false;
  *macintosh = true;
  return true;
}

bool CMacIPLabReader::initialize(IAssetAccess* asset) {
  bool macintosh = false;
  CInterfacePtr<IDataStream> stream;
  std::string bytes;
  if (!isIPLabAsset(asset, &macintosh) || !macintosh || asset->getDataStream(0, &stream) != kcomSuccess ||
      !readStreamRange(stream, 0, kHeaderBytes, &bytes))
    return false;
  CByteReader header(bytes.data(), bytes.size());
  header.skip(5);
  m_dataType = header.readU8();
  m_width = header.readBE32();
  m_height = header.readBE32();
  header.skip(6);
  m_frames = header.readBE16();
  // A real, a number, 16 bytes, then two reals and two numbers: not used.
  header.skip(8 + 2 + 16 + 24);
  for (auto& entry : m_colorTable)
    for (u16& component : entry) component = header.readBE16();
  if (header.failed()) return false;
  // At most 2^32 x 2^32 x 6 bytes: the product fits 64 bits.
  m_frameSize = u64(m_width) * m_height * (g_macFormatToBitsPerPixel[m_dataType].stored / 8);
  m_stream = stream;
  m_size = streamSizeOf(stream);
  m_initialized = true;
  describeImage(g_macFormatToBitsPerPixel[m_dataType].output, m_width, m_height);
  return true;
}

bool CMacIPLabReader::hasPixels() const {
  return m_dataType == 0 || m_dataType == 5 || m_dataType == 6 || m_dataType == 8;
}

bool CMacIPLabReader::holdsFrame(u64 frame) const {
  // f + 1 frame sizes must fit after the header; compared by division, so
  // that no product of numbers from the file can wrap.
  if (m_size < kHeaderBytes) return false;
  const u64 room = m_size - kHeaderBytes;
  return m_frameSize == 0 || (room / m_frameSize > frame);
}

tResultCode CMacIPLabReader::getPageCount(unsigned* count) {
  if (!m_initialized) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  *count = m_frames;
  return kcomSuccess;
}

tResultCode CMacIPLabReader::setPage(unsigned page) {
  if (!m_initialized || !hasPixels() || page >= m_frames || !holdsFrame(page)) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  m_currentFrame = page;
  return kcomSuccess;
}

tResultCode CMacIPLabReader::getMaxSizes(unsigned* width, unsigned* height) {
  if (!m_initialized) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  *width = m_width;
  *height = m_height;
  return kcomSuccess;
}

tResultCode CMacIPLabReader::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                        unsigned char* out) {
  if (!hasPixels() || !holdsFrame(m_currentFrame)) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  // An empty rectangle reads nothing: a frame of no columns may claim
  // millions of rows.
  if (right == left) return kcomSuccess;
  const u64 stored = g_macFormatToBitsPerPixel[m_dataType].stored / 8;
  const u64 frameStart = kHeaderBytes + m_currentFrame * m_frameSize;
  std::string row;
  for (unsigned y = top; y < bottom; ++y) {
    const u64 at = frameStart + (u64(y) * m_width + left) * stored;
    if (!readStreamRange(m_stream, m_size, at, u64(right - left) * stored, &row)) return kcomFailure;
    CByteReader samples(row.data(), row.size());
    for (unsigned x = left; x < right; ++x) {
      switch (m_dataType) {
        case 0:
          *out++ = u8(~samples.readU8());
          break;
        case 5:
          samples.skip(1);
          for (int c = 0; c < 3; ++c) *out++ = samples.readU8();
          break;
        case 6:
          *out++ = u8(~u8(samples.readBE16() >> 4));
          break;
        default:
          for (int c = 0; c < 3; ++c) *out++ = u8(samples.readBE16() >> 8);
          break;
      }
    }
  }
  return kcomSuccess;
}

ORVAN_IMPLEMENT_IUNKNOWN(CMacIPLabReader, IMultiPage)

tResultCode CMacIPLabReader::XIMultiPage::getPageCount(unsigned* count) {
  ORVAN_METHOD_PROLOGUE(CMacIPLabReader, IMultiPage);
  return pThis->getPageCount(count);
}

tResultCode CMacIPLabReader::XIMultiPage::setPage(unsigned index) {
  ORVAN_METHOD_PROLOGUE(CMacIPLabReader, IMultiPage);
  return pThis->setPage(index);
}

tResultCode CMacIPLabReader::XIMultiPage::getMaxSizes(unsigned* width, unsigned* height) {
  ORVAN_METHOD_PROLOGUE(CMacIPLabReader, IMultiPage);
  return pThis->getMaxSizes(width, height);
}
