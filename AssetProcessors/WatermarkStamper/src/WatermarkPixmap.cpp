// The watermark canvas (WatermarkPixmap.h): decoding into the store, the
// data form, image compositing and the pixmap interfaces; text drawing is
// in WatermarkText.cpp.

#include "WatermarkPixmap.h"

#include <lcms2.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "IPixmapPart.h"
#include "ModuleIdentity.h"
#include "WatermarkParameters.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"
#include "ummBits.h"

namespace {

// Builds a canvas whose pixels live in a temporary file rather than in memory, stamps images onto
// it and serves it through IPixmap and IICCPixmap. The newObject forms set the depth and size,
// after which createStore makes the file and rows are written top to bottom, either copied from a
// preview or taken from raw or zlib data. addImage then reads, blends and rewrites the covered
// part of each row. The store's position and the one-row buffer m_row are shared by these steps,
// so code that reads or rewrites pixels sets the position first and must not expect m_row to keep
// its content.
constexpr u32 kInflateBlock = 8192;
// Colour-space codes of IICCPixmap::getInfo.
constexpr tICCColorSpace kColorSpaceRGB = 6;
constexpr tICCColorSpace kColorSpaceRGBA = 15;

// Where a span of `source` units lands on `target` units at `position`
// (0 start, 2 end, else the middle); what does not fit is cut off.
struct tPlacement {
  u32 source;
  u32 target;
  u32 count;
};
// Works on one axis, so addImage calls it once for rows and once for columns. A span of 30 on a
// target of 100 gives {0, 35, 30} in the middle and {0, 70, 30} at the end; a span of 100 on a
// target of 30 gives {35, 0, 30} and {70, 0, 30}, cutting the source instead. An odd difference
// puts the smaller half first. The count never exceeds either length, which keeps the later row
// accesses in bounds.
tPlacement place(u32 target, u32 source, u32 position) {
  if (position == 0) return {0, 0, std::min(source, target)};
  const u32 difference = target >= source ? target - source : source - target;
  const u32 offset = position == 2 ? difference : difference / 2;
  return target >= source ? tPlacement{0, offset, source} : tPlacement{offset, 0, target};
}

// round(alpha x weight / 255), halves up.
u8 scaledAlpha(u32 alpha, u32 weight) { return u8((alpha * weight * 2 + 255) / 510); }

// The colour and weight of pixel `x` of a watermark row of `depth` bits.
void sourcePixel(const u8* row, u32 x, u32 depth, u8 alpha, u8 rgb[3], u8* weight) {
  switch (depth) {
    case 1: {
      // The leftmost pixel is the highest bit, and a set bit is black: pixel 10 is read from byte
      // 1 shifted right by 5.
      const u8 value = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
      rgb[0] = rgb[1] = rgb[2] = value;
      *weight = alpha;
      return;
    }
    case 8:
      // One-channel samples count ink, not light, so 0 becomes white and 255 black; the 16-bit
      // form treats its first byte the same way and has its own alpha in the second.
      rgb[0] = rgb[1] = rgb[2] = u8(255 - row[x]);
      *weight = alpha;
      return;
    case 16:
      rgb[0] = rgb[1] = rgb[2] = u8(255 - row[2 * x]);
      *weight = scaledAlpha(row[2 * x + 1], alpha);
      return;
    case 24:
      std::memcpy(rgb, row + 3 * x, 3);
      *weight = alpha;
      return;
    // Stands for 32 bits, since addImage has turned away other depths through blendable before a
    // row gets here.
    default:
      std::memcpy(rgb, row + 4 * x, 3);
      *weight = scaledAlpha(row[4 * x + 3], alpha);
      return;
  }
}

// Blends `count` watermark pixels of `depth` bits onto canvas pixels of
// `canvasBytes` (3 or 4) bytes.
void blendRow(const u8* source, u32 depth, u8* target, u32 canvasBytes, u32 count, u8 alpha) {
  for (u32 x = 0; x < count; ++x) {
    u8 rgb[3];
    u8 a = 0;
    sourcePixel(source, x, depth, alpha, rgb, &a);
    u8* pixel = target + size_t(x) * canvasBytes;
    // Integer division rounds down: weight 127, watermark 200 and canvas 100 give 38200 / 255 =
    // 149. Weight 0 leaves the canvas value as it was and 255 replaces it.
    for (int c = 0; c < 3; ++c) pixel[c] = u8((a * rgb[c] + (255 - a) * pixel[c]) / 255);
    // The canvas gains coverage and never loses it: weight 127 over alpha 255 gives 127 + 128 =
    // 255, so an opaque pixel stays opaque, and over alpha 0 it gives 127.
    if (canvasBytes == 4) pixel[3] = u8(a + pixel[3] * (255 - a) / 255);
  }
}

bool blendable(u32 watermarkDepth, u32 canvasDepth) {
  return (canvasDepth == 24 || canvasDepth == 32) &&
         (watermarkDepth == 1 || watermarkDepth == 8 || watermarkDepth == 16 || watermarkDepth == 24 ||
          watermarkDepth == 32);
}

void raiseDepthError(u32 depth) {
  CXString cause((std::to_string(depth) + " bits per pixel").c_str());
  uerNoErrorParam(kWatermarkError, &cause);
}

// The depth of the canvas for a source of `depth` bits; 0 when there is
// none.
u32 expandedDepth(u32 depth) {
  // Sources with alpha (16 and 32 bits) get a canvas with alpha, the others one without, so every
  // expanded canvas has a depth that blendable accepts.
  switch (depth) {
    case 1:
    case 8:
    case 24:
      return 24;
    case 16:
    case 32:
      return 32;
    default:
      return 0;
  }
}

// Widens the `width` pixels of `depth` bits at the start of `row` in place
// into canvas pixels, from the end backwards so that no source pixel is
// overwritten before it is read.
void expandRow(u8* row, u32 width, u32 depth) {
  for (u32 i = width; i-- > 0;) {
    switch (depth) {
      case 1: {
        const u8 value = (row[i / 8] >> (7 - i % 8)) & 1 ? 0 : 255;
        row[3 * i] = row[3 * i + 1] = row[3 * i + 2] = value;
        break;
      }
      case 8: {
        const u8 value = u8(255 - row[i]);
        row[3 * i] = row[3 * i + 1] = row[3 * i + 2] = value;
        break;
      }
      case 16: {
        const u8 value = u8(255 - row[2 * i]);
        // Both source bytes must be held in locals before the writes: for pixel 0 the target bytes
        // 0 to 3 cover the source bytes 0 and 1.
        const u8 alpha = row[2 * i + 1];
        row[4 * i] = row[4 * i + 1] = row[4 * i + 2] = value;
        row[4 * i + 3] = alpha;
        break;
      }
      default:
        return;
    }
  }
}

// `made` as IPixmap, its creator's reference given up.
int handOut(CWatermarkPixmap* made, IPixmap** out) {
  // The query adds the caller's reference, and the release then drops the one from creation. If
  // the query fails, that release is the last one and the object goes away, leaving *out null for
  // the 0 answer.
  made->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  made->ExternalRelease();
  return *out ? 1 : 0;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CWatermarkPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CWatermarkPixmap, IID_IPixmap, IPixmap)
ORVAN_INTERFACE_PART(CWatermarkPixmap, IID_IICCPixmap, IICCPixmap)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IPIXMAP_PART_QUERY(CWatermarkPixmap, query)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CWatermarkPixmap, IICCPixmap, query)

CWatermarkPixmap::CWatermarkPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CWatermarkPixmap::~CWatermarkPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

void CWatermarkPixmap::OnFinalRelease() {
  // The store is let go before the file is deleted, so this object no longer holds the file open
  // at that point. Failed initialisation also ends up here, possibly with no file or no store yet.
  m_store = nullptr;
  if (m_file) {
    CuerSilentScope silent;
    m_file->deleteFile();
  }
  m_file = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CWatermarkPixmap::query(const _GUID& iid, void** out) {
  // An object made without a profile hides IICCPixmap although the interface map lists it, so a
  // client asking for colour data is told that the interface does not exist.
  if (iid == IID_IICCPixmap && !m_offerProfile) {
    *out = nullptr;
    return kcomNoInterface;
  }
  return ExternalQueryInterface(iid, out);
}

int CWatermarkPixmap::newObject(IAssetAccess* asset, int expand, int offerProfile, IUnknown* host,
                                CWatermarkPixmap** out) {
  *out = nullptr;
  if (!asset || !host) return 0;
  auto* made = new (std::nothrow) CWatermarkPixmap;
  if (!made) return uerNoError(1000);
  if (!made->initialize(asset, expand, offerProfile, host)) {
    made->ExternalRelease();
    return 0;
  }
  *out = made;
  return 1;
}

int CWatermarkPixmap::newObject(const u8* data, u64 size, u32 compression, u32 depth, u32 width, u32 height,
                                CWatermarkPixmap** out) {
  *out = nullptr;
  // The product is formed in 64 bits and checked before anything is allocated, because width,
  // height and depth come with the data and would otherwise set the size of the temporary file.
  if (!data || size == 0 || u64(height) * pixmapRowBytes(width, depth) > kLargestDataPicture) return 0;
  auto* made = new (std::nothrow) CWatermarkPixmap;
  if (!made) return uerNoError(1000);
  made->m_depth = depth;
  made->m_width = width;
  made->m_height = height;
  // Depth, width and height must be set before this call, as createStore and the expected byte
  // count are computed from them.
  if (!made->initialize(data, size, compression)) {
    made->ExternalRelease();
    return 0;
  }
  *out = made;
  return 1;
}

int CWatermarkPixmap::newObject(const u8* data, u64 size, u32 compression, u32 depth, u32 width, u32 height,
                                IPixmap** out) {
  *out = nullptr;
  CWatermarkPixmap* made = nullptr;
  // The type of `made` selects the overload above that returns a CWatermarkPixmap, so this is not
  // a recursion.
  return newObject(data, size, compression, depth, width, height, &made) && handOut(made, out);
}

int CWatermarkPixmap::newObject(const CXString& path, IUnknown* host, IPixmap** out) {
  *out = nullptr;
  CInterfacePtr<IAssetStoreMgr> manager;
  CInterfacePtr<IAssetAccess> asset;
  osFileSpec file(path);
  CWatermarkPixmap* made = nullptr;
  // The asset is opened with expand 0, so the pixmap keeps the file's own depth; addImage can read
  // 1, 8 and 16 bits directly and needs no widened watermark.
  if (!host || path.isEmpty() ||
      host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) != kcomSuccess ||
      manager->createNativeFileAssetAccess(&file, &asset) != kcomSuccess || !asset ||
      !newObject(asset, 0, 0, host, &made))
    return 0;
  return handOut(made, out);
}

int CWatermarkPixmap::createStore() {
  const u64 bytes = u64(m_height) * rowBytes();
  // An empty picture or unknown depth is refused here, for both kinds of source. The limit on a
  // row's bytes matters because row sizes are later passed on as 32-bit numbers.
  if (m_width == 0 || m_height == 0 || m_depth == 0 || rowBytes() > 0xFFFFFFFFu) return 0;
  try {
    m_row.assign(rowBytes(), 0);
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  if (createFileRefInstance(&m_file) != kcomSuccess || m_file->createAsTempFile(nullptr) != kcomSuccess) return 0;
  return m_file->openFile(kFileAccessOwnReadWrite, &m_store) == kcomSuccess && m_store->setSize(bytes) == kcomSuccess;
}

int CWatermarkPixmap::initialize(IAssetAccess* asset, int expand, int offerProfile, IUnknown* host) {
  m_offerProfile = offerProfile;
  CInterfacePtr<IFilterMgr> filters;
  CInterfacePtr<IPixmap> source;
  CInterfacePtr<IAssetAccess> shown;
  if (host->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)) != kcomSuccess ||
      filters->getPreview(asset, IID_IPixmap, 0, 0, reinterpret_cast<void**>(&source), &shown) != kcomSuccess ||
      !source)
    return 0;
  u32 sourceDepth = 0;
  if (source->getInfo(&sourceDepth, &m_width, &m_height) != kcomSuccess) return 0;
  m_depth = sourceDepth;
  if (expand) {
    // From here m_depth is the canvas's depth while sourceDepth still describes the incoming rows;
    // copyRows needs both. Without expand the two are equal and rows are stored as they come.
    m_depth = expandedDepth(sourceDepth);
    if (m_depth == 0) {
      raiseDepthError(sourceDepth);
      return 0;
    }
  }
  return createStore() && copyRows(source, sourceDepth);
}

int CWatermarkPixmap::copyRows(IPixmap* source, u32 sourceDepth) {
  const u64 sourceBytes = pixmapRowBytes(m_width, sourceDepth);
  for (u32 y = 0; y < m_height; ++y) {
    // Reads into the start of m_row, which is sized for the canvas row and so has the room that
    // expandRow needs to widen the pixels in place.
    if (source->getPixelsInRect(0, y, m_width, y + 1, unsigned(sourceBytes), m_row.data()) != kcomSuccess) return 0;
    if (sourceDepth != m_depth) expandRow(m_row.data(), m_width, sourceDepth);
    // No position is set: the rows follow one another from the start of the new store, so they
    // must be written in order and without gaps.
    if (m_store->write(m_row.data(), m_row.size()) != kcomSuccess) return 0;
  }
  return 1;
}

int CWatermarkPixmap::initialize(const u8* data, u64 size, u32 compression) {
  if (!createStore()) return 0;
  const u64 expected = u64(m_height) * rowBytes();
  // Raw data may be longer than the picture, and the surplus is ignored; shorter data is refused
  // before anything is written.
  if (compression == kRawData) return size >= expected && m_store->write(data, expected) == kcomSuccess;
  return compression == kZlibData && inflateRows(data, size);
}

int CWatermarkPixmap::inflateRows(const u8* data, u64 size) {
  const u64 expected = u64(m_height) * rowBytes();
  z_stream stream = {};
  if (inflateInit(&stream) != Z_OK) return 0;
  std::vector<u8> block(kInflateBlock);
  u64 written = 0;
  u64 offered = 0;
  int status = Z_OK;
  while (status == Z_OK && written < expected) {
    if (stream.avail_in == 0 && offered < size) {
      stream.next_in = const_cast<u8*>(data + offered);
      // zlib counts its input in a 32-bit field, so data above 1 GiB is handed over in pieces, the
      // next one when the previous has been used up.
      stream.avail_in = uInt(std::min<u64>(size - offered, 0x40000000));
      offered += stream.avail_in;
    }
    stream.next_out = block.data();
    stream.avail_out = kInflateBlock;
    status = inflate(&stream, Z_SYNC_FLUSH);
    // Cut to what the picture still lacks, so surplus output is dropped and `written` cannot pass
    // `expected`. With 30000 bytes expected and full blocks, three blocks give 24576 and the
    // fourth counts for 5424.
    const u64 produced = std::min<u64>(kInflateBlock - stream.avail_out, expected - written);
    if ((status != Z_OK && status != Z_STREAM_END) || m_store->write(block.data(), produced) != kcomSuccess) break;
    written += produced;
    // No progress with all input given: the stream is cut short.
    if (produced == 0 && stream.avail_in == 0 && offered == size) break;
  }
  inflateEnd(&stream);
  // The byte count decides, not the last status: a damaged or short stream leaves `written` below
  // `expected` and the picture is refused.
  return written == expected;
}

int CWatermarkPixmap::addImage(IPixmap* watermark, u32 opacity, u32 horizontal, u32 vertical) {
  unsigned depth = 0, width = 0, height = 0;
  if (!watermark || watermark->getInfo(&depth, &width, &height) != kcomSuccess) return 0;
  if (!blendable(depth, m_depth)) {
    raiseDepthError(depth);
    return 0;
  }
  // Turns percent into a weight, rounding down: 100 gives 255 and 50 gives 127. It applies to the
  // whole image and is combined with the pixel's own alpha where the watermark has one.
  const u8 alpha = u8(u8(opacity) * 255 / 100);
  const tPlacement rows = place(m_height, height, vertical);
  const tPlacement columns = place(m_width, width, horizontal);
  if (rows.count == 0 || columns.count == 0) return 1;
  const u32 canvasBytes = m_depth / 8;
  const u64 span = u64(columns.count) * canvasBytes;
  std::vector<u8> source;
  try {
    source.resize(pixmapRowBytes(columns.count, depth));
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  for (u32 r = 0; r < rows.count; ++r) {
    const u64 at = u64(rows.target + r) * rowBytes() + u64(columns.target) * canvasBytes;
    const u32 y = rows.source + r;
    // Canvas bytes go into m_row and watermark pixels into `source`. The span fits m_row because
    // columns.count is at most the canvas width.
    if (m_store->setPos(at) != kcomSuccess || m_store->read(m_row.data(), span) != kcomSuccess ||
        watermark->getPixelsInRect(columns.source, y, columns.source + columns.count, y + 1, unsigned(source.size()),
                                   source.data()) != kcomSuccess)
      return 0;
    blendRow(source.data(), depth, m_row.data(), canvasBytes, columns.count, alpha);
    // The read moved the position past the span, so it is set back before writing. Rows are
    // changed one at a time: after a failure the rows already done stay stamped.
    if (m_store->setPos(at) != kcomSuccess || m_store->write(m_row.data(), span) != kcomSuccess) return 0;
  }
  return 1;
}

int CWatermarkPixmap::getInfo(unsigned* depth, unsigned* width, unsigned* height) {
  if (depth) *depth = m_depth;
  if (width) *width = m_width;
  if (height) *height = m_height;
  return 1;
}

int CWatermarkPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                      unsigned bufferSize, void* buffer) {
  if (left >= right || top >= bottom || right > m_width || bottom > m_height) return 0;
  const u64 outBytes = pixmapRowBytes(right - left, m_depth);
  // The buffer must hold all requested rows, each taking outBytes with nothing between them; the
  // size is checked once, before the first read.
  if (!buffer || outBytes * (bottom - top) > bufferSize) return 0;
  auto* out = static_cast<u8*>(buffer);
  const u64 firstBit = u64(left) * m_depth;
  for (unsigned y = top; y < bottom; ++y, out += outBytes) {
    const u64 rowStart = u64(y) * rowBytes();
    if (m_depth >= 8) {
      if (m_store->setPos(rowStart + firstBit / 8) != kcomSuccess || m_store->read(out, outBytes) != kcomSuccess)
        return 0;
      continue;
    }
    // Pixels smaller than a byte may begin inside one, so the whole row is read and the bits are
    // moved to start at bit 0 of the output. For 1 bit per pixel and left 3, copying starts at bit
    // 3. This overwrites m_row.
    if (m_store->setPos(rowStart) != kcomSuccess || m_store->read(m_row.data(), m_row.size()) != kcomSuccess)
      return 0;
    ummCopyBits(m_row.data(), u32(firstBit), out, 0, u32(u64(right - left) * m_depth));
  }
  return 1;
}

int CWatermarkPixmap::getQuality(int* quality) {
  *quality = m_quality;
  return 1;
}

int CWatermarkPixmap::setQuality(int quality) {
  m_quality = quality;
  return 1;
}

int CWatermarkPixmap::assureProfileData() {
  // The profile is built on first use and kept, so later calls return at once and the pointer from
  // getProfileDataPtr stays valid while the object lives.
  if (!m_profile.empty()) return 1;
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  if (!profile) return 0;
  cmsUInt32Number size = 0;
  int made = 0;
  // The first call with a null buffer just reports the size, the second fills the buffer. If that
  // fails the buffer is emptied again, as a non-empty m_profile counts as a finished profile in
  // the test at the top.
  if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
    m_profile.resize(size);
    made = cmsSaveProfileToMem(profile, m_profile.data(), &size) ? 1 : 0;
    if (!made) m_profile.clear();
  }
  cmsCloseProfile(profile);
  return made;
}

tResultCode CWatermarkPixmap::XIICCPixmap::getProfileSize(unsigned* size) {
  ORVAN_METHOD_PROLOGUE(CWatermarkPixmap, IICCPixmap);
  if (!pThis->assureProfileData()) return kcomFailure;
  *size = unsigned(pThis->m_profile.size());
  return kcomSuccess;
}
tResultCode CWatermarkPixmap::XIICCPixmap::getProfileData(void* buffer, unsigned size) {
  ORVAN_METHOD_PROLOGUE(CWatermarkPixmap, IICCPixmap);
  if (!pThis->assureProfileData()) return kcomFailure;
  // A buffer smaller than the profile receives its first bytes and the call still succeeds, so
  // callers take the length from getProfileSize beforehand.
  const size_t copied = std::min<size_t>(size, pThis->m_profile.size());
  if (copied) std::memcpy(buffer, pThis->m_profile.data(), copied);
  return kcomSuccess;
}
// The profile never moves once made, so nothing is held between the calls.
tResultCode CWatermarkPixmap::XIICCPixmap::getProfileDataPtr(const unsigned char** data) {
  ORVAN_METHOD_PROLOGUE(CWatermarkPixmap, IICCPixmap);
  if (!pThis->assureProfileData()) return kcomFailure;
  *data = pThis->m_profile.data();
  return kcomSuccess;
}
tResultCode CWatermarkPixmap::XIICCPixmap::releaseProfileDataPtr() { return kcomSuccess; }
tResultCode CWatermarkPixmap::XIICCPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height,
                                                   tICCColorSpace* colorSpace) {
  ORVAN_METHOD_PROLOGUE(CWatermarkPixmap, IICCPixmap);
  if (colorSpace) *colorSpace = pThis->m_depth == 32 ? kColorSpaceRGBA : kColorSpaceRGB;
  return comResultOf(pThis->getInfo(bitsPerPixel, width, height));
}
tResultCode CWatermarkPixmap::XIICCPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right,
                                                           unsigned bottom, unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CWatermarkPixmap, IICCPixmap);
  return comResultOf(pThis->getPixelsInRect(left, top, right, bottom, bufferSize, buffer));
}
