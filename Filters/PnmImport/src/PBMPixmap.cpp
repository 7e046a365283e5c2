// The portable-anymap pixmap (PBMPixmap.h).

#include "PBMPixmap.h"

#include <memory>
#include <new>

#include "CXString.h"
#include "PBMUtils.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "ummBits.h"

namespace {

// Decodes a whole portable anymap into a spool once, then answers readPixels() by seeking in it.
// The spool is a memory stream if the size allows and a temporary file otherwise. Its rows lie top
// row first, whatever their order in the source. initialize() must have succeeded before pixels
// are read, as it sets the depth, the row size and the spool.
constexpr int kErrorOutOfMemory = 1000;

// The default is the largest u64, so each size tries memory first. The limit is shared by all
// pixmaps.
u64 g_largestMemorySpool = ~u64(0);

}  // namespace

CPBMPixmap* CPBMPixmap::newPixmap() {
  CPBMPixmap* pixmap = new (std::nothrow) CPBMPixmap;
  if (!pixmap) uerNoError(kErrorOutOfMemory);
  return pixmap;
}

void CPBMPixmap::setLargestMemorySpool(u64 bytes) { g_largestMemorySpool = bytes; }

tResultCode CPBMPixmap::initialize(IAssetAccess* access) {
  CPBMUtils parser;
  if (parser.initialize(access)) return initialize(&parser);
  uerNoError(kErrorPixmapNotReady);
  return kcomFailure;
}

tResultCode CPBMPixmap::initialize(CPBMUtils* parser) {
  // Depth and row size are set first because the spool's size and spoolRows() depend on them.
  m_bits = parser->outputBits();
  m_rowBytes = parser->outputRowBytes();
  if (!createSpool(m_rowBytes * parser->height()) || !spoolRows(parser)) {
    dropSpool();
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  describeImage(m_bits, parser->width(), parser->height());
  return kcomSuccess;
}

bool CPBMPixmap::createSpool(u64 size) {
  if (size <= g_largestMemorySpool) {
    // A memory stream that cannot take the size is no error: the file is
    // tried next.
    CuerSilentScope silence;
    CInterfacePtr<IDataStream> memory;
    if (!comFailed(createMemoryStreamInstance(&memory)) && !comFailed(memory->setSize(size))) {
      m_spool = memory;
      return true;
    }
  }
  // Reached when the size is over the limit and also when the memory stream failed.
  const CXString prefix("PnmSpool");
  if (comFailed(createFileRefInstance(&m_spoolFile)) || comFailed(m_spoolFile->createAsTempFile(&prefix))) {
    m_spoolFile = nullptr;
    return false;
  }
  // A temporary file's stream deletes the file when it goes.
  if (comFailed(m_spoolFile->openFile(kFileAccessOwnReadWrite, &m_spool))) {
    // No stream exists yet to delete the file, so it is deleted here.
    m_spoolFile->deleteFile();
    return false;
  }
  return !comFailed(m_spool->setSize(size));
}

void CPBMPixmap::dropSpool() {
  m_spool = nullptr;
  m_spoolFile = nullptr;
}

// Empty when the spool is in memory or there is none.
std::string CPBMPixmap::spoolPath() const {
  CXString path;
  if (!m_spoolFile || comFailed(m_spoolFile->getNativePath(&path))) return {};
  return path.getUTF8String();
}

void CPBMPixmap::OnFinalRelease() {
  dropSpool();
  CRasterPixmap::OnFinalRelease();
}

bool CPBMPixmap::spoolRows(CPBMUtils* parser) {
  std::unique_ptr<u8[]> row(new (std::nothrow) u8[size_t(m_rowBytes)]);
  if (!row) return uerNoError(kErrorOutOfMemory);
  parser->gotoImageData();
  const u32 height = parser->height();
  const bool bottomUp = parser->bottomRowFirst();
  // Rows stored top first need one seek; the writes then follow on from each other.
  if (!bottomUp && comFailed(m_spool->setPos(0))) return false;
  for (u32 i = 0; i < height; ++i) {
    if (!parser->readImageRow(row.get())) return false;
    // With a height of 3, the rows read as 0, 1, 2 go to places 2, 1, 0.
    if (bottomUp && comFailed(m_spool->setPos(u64(height - 1 - i) * m_rowBytes))) return false;
    if (comFailed(m_spool->write(row.get(), m_rowBytes))) return false;
  }
  return true;
}

tResultCode CPBMPixmap::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) {
  const u64 outRowBytes = pixmapRowBytes(right - left, m_bits);
  std::unique_ptr<u8[]> whole;
  // A 1-bit rectangle may start inside a byte, so the full row is read here and its bits are then
  // shifted into place.
  if (m_bits == 1) {
    whole.reset(new (std::nothrow) u8[size_t(m_rowBytes)]);
    if (!whole) {
      uerNoError(kErrorOutOfMemory);
      return kcomFailure;
    }
  }
  // At 24 bits, a left edge of 10 gives byte 30. At 1 bit this is 0 and not used.
  const u64 first = u64(left) * (m_bits / 8);
  for (unsigned y = top; y < bottom; ++y, out += outRowBytes) {
    const u64 start = u64(y) * m_rowBytes;
    bool read = false;
    if (m_bits == 1) {
      read = !comFailed(m_spool->setPos(start)) && !comFailed(m_spool->read(whole.get(), m_rowBytes));
      if (read) ummCopyBits(whole.get(), left, out, 0, right - left);
    } else {
      read = !comFailed(m_spool->setPos(start + first)) && !comFailed(m_spool->read(out, outRowBytes));
    }
    if (!read) {
      uerNoError(kErrorPixmapNotReady);
      return kcomFailure;
    }
  }
  return kcomSuccess;
}
