// The MNG and JNG pixmap (MNGPixmap.h): libmng's callbacks over the
// decoding context, the spool of canvas rows, and the rectangles served
// from it.

#include "MNGPixmap.h"

#include <libmng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>
#include <utility>

#include "CCthThread.h"
#include "IFileRef.h"
#include "MNGLoopPatches.h"
#include "MNGRowBudget.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kErrOutOfMemory = 1000;

CMNGUserData* userData(mng_handle handle) { return static_cast<CMNGUserData*>(mng_get_userdata(handle)); }

// The blocks of the decode running on this thread. libmng leaves some of
// them behind after mng_cleanup for some damaged files: they are freed
// when the decode ends (CMNGBlocks).
struct tBlocks {
  std::unordered_set<void*> live;
  u64 allocated = 0;
  u64 bytes = 0;
};
thread_local tBlocks* t_blocks = nullptr;

// libmng expects its blocks zeroed. A loop of frames that show nothing
// runs inside libmng allocating and freeing without end: a decode gets at
// most kMaxMNGBlocks blocks of kMaxMNGBlockBytes in all, after which libmng
// reports it out of memory.
mng_ptr MNG_DECL allocate(mng_size_t length) {
  if (t_blocks && (++t_blocks->allocated > kMaxMNGBlocks || (t_blocks->bytes += length) > kMaxMNGBlockBytes)) {
    return nullptr;
  }
  void* const block = std::calloc(1, length);
  if (block && t_blocks) {
    try {
      t_blocks->live.insert(block);
    } catch (const std::bad_alloc&) {
      std::free(block);
      return nullptr;
    }
  }
  return block;
}

void MNG_DECL release(mng_ptr block, mng_size_t) {
  if (t_blocks) t_blocks->live.erase(block);
  std::free(block);
}

// Keeps the blocks of one decode on this thread, and frees what libmng left
// when it goes.
class CMNGBlocks {
 public:
  CMNGBlocks() : m_outer(std::exchange(t_blocks, &m_blocks)) {}
  ~CMNGBlocks() {
    t_blocks = m_outer;
    for (void* block : m_blocks.live) std::free(block);
  }
  CMNGBlocks(const CMNGBlocks&) = delete;
  CMNGBlocks& operator=(const CMNGBlocks&) = delete;

 private:
  tBlocks m_blocks;
  tBlocks* m_outer;
};

mng_bool MNG_DECL openStream(mng_handle) { return MNG_TRUE; }
mng_bool MNG_DECL closeStream(mng_handle) { return MNG_TRUE; }

mng_bool MNG_DECL readData(mng_handle handle, mng_ptr buffer, mng_uint32 length, mng_uint32p read) {
  CMNGUserData* const data = userData(handle);
  *read = 0;
  const u32 count = u32(std::min<u64>(length, data->size - data->position));
  if (count == 0) return MNG_TRUE;
  if (comFailed(data->source->setPos(data->position)) || comFailed(data->source->read(buffer, count))) {
    return MNG_FALSE;
  }
  mngApplyPatches(data->loopPatches, data->position, static_cast<u8*>(buffer), count);
  data->position += count;
  *read = count;
  return MNG_TRUE;
}

mng_bool MNG_DECL processHeader(mng_handle handle, mng_uint32 width, mng_uint32 height) {
  CMNGUserData* const data = userData(handle);
  if (!data->pixmap->initializeImageData(width, height)) return MNG_FALSE;
  try {
    data->row.assign(data->pixmap->rowBytes(), 0);
    data->written.assign((u64(height) + 7) / 8, 0);
  } catch (const std::bad_alloc&) {
    uerNoError(kErrOutOfMemory);
    return MNG_FALSE;
  }
  return MNG_TRUE;
}

bool stopRequested() {
  CCthThread* const thread = cthGetCurrentThread();
  return thread && thread->shouldStop();
}

mng_ptr MNG_DECL getCanvasLine(mng_handle handle, mng_uint32 line) {
  CMNGUserData* const data = userData(handle);
  // A loop of frames that show nothing runs inside one display call and
  // never waits for a timer: it is stopped here, where it still asks for
  // rows, once it has asked for more than the first frame can need.
  if (!data->frozen && (++data->lineRequests > data->rowBudget || stopRequested())) {
    data->frozen = true;
    mng_display_freeze(handle);
  }
  return data->pixmap->getCanvasLine(data, line);
}

mng_bool MNG_DECL refresh(mng_handle handle, mng_uint32 x, mng_uint32 y, mng_uint32 width, mng_uint32 height) {
  CMNGUserData* const data = userData(handle);
  data->firstFrame = x == 0 && y == 0 && width >= data->pixmap->width() && height >= data->pixmap->height();
  return MNG_TRUE;
}

// Milliseconds since 1970 pass 32 bits: libmng takes the count modulo 2^32
// and only ever subtracts two of them.
mng_uint32 MNG_DECL tickCount(mng_handle) { return mng_uint32(u64(oiuCurrentPreciseTime() * 1000)); }

// The decoder never waits: the first frame is all it is asked for.
mng_bool MNG_DECL setTimer(mng_handle, mng_uint32) { return MNG_TRUE; }


}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CMNGPixmap, COrvanTarget)
ORVAN_INTERFACE_PART(CMNGPixmap, IID_IPixmap, IPixmap)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CMNGPixmap, IPixmap)

CMNGPixmap::CMNGPixmap() { increaseModuleUsage(__FILE__, __LINE__); }

CMNGPixmap::~CMNGPixmap() { decreaseModuleUsage(__FILE__, __LINE__); }

int CMNGPixmap::newObject(IDataStream* stream, IPixmap** out) {
  *out = nullptr;
  CMNGPixmap* const pixmap = new (std::nothrow) CMNGPixmap;
  if (!pixmap) return uerNoError(kErrOutOfMemory);
  if (pixmap->initialize(stream)) pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out));
  pixmap->ExternalRelease();
  return *out != nullptr;
}

int CMNGPixmap::initialize(IDataStream* stream) {
  u64 size = 0;
  m_initialized = false;
  if (!stream || comFailed(stream->getSize(&size))) return 0;
  CMNGUserData data(this, stream, size);
  data.rowBudget = mngRowBudget(stream);
  data.loopPatches = mngLoopPatches(stream);
  m_initialized = decode(&data) && flushRow(&data);
  if (!m_initialized) m_spool = nullptr;
  return m_initialized;
}

int CMNGPixmap::decode(CMNGUserData* data) {
  const CMNGBlocks blocks;
  mng_handle handle = mng_initialize(data, allocate, release, MNG_NULL);
  if (!handle) return uerNoError(kErrOutOfMemory);
  int decoded = mng_setcb_openstream(handle, openStream) == MNG_NOERROR &&
                mng_setcb_closestream(handle, closeStream) == MNG_NOERROR &&
                mng_setcb_readdata(handle, readData) == MNG_NOERROR &&
                mng_setcb_processheader(handle, processHeader) == MNG_NOERROR &&
                mng_setcb_getcanvasline(handle, ::getCanvasLine) == MNG_NOERROR &&
                mng_setcb_refresh(handle, refresh) == MNG_NOERROR &&
                mng_setcb_gettickcount(handle, tickCount) == MNG_NOERROR &&
                mng_setcb_settimer(handle, setTimer) == MNG_NOERROR &&
                mng_set_canvasstyle(handle, MNG_CANVAS_RGBA8) == MNG_NOERROR;
  if (decoded && mng_read(handle) == MNG_NOERROR) {
    mng_retcode result = mng_display(handle);
    // An animation whose frames never cover the canvas would resume for
    // ever: it gets a bounded number of tries, and none once a stop is due.
    for (unsigned resumes = 0; result == MNG_NEEDTIMERWAIT && !data->firstFrame; ++resumes) {
      if (resumes == kMaxDisplayResumes || stopRequested()) break;
      result = mng_display_resume(handle);
    }
    decoded = result == MNG_NOERROR || (result == MNG_NEEDTIMERWAIT && data->firstFrame);
  } else {
    decoded = 0;
  }
  mng_cleanup(&handle);
  return decoded && !data->frozen && m_spool;
}

int CMNGPixmap::initializeImageData(u32 width, u32 height) {
  const u64 rowBytes = (u64(width) * 32 + 7) / 8;
  const u64 spool = rowBytes * height;
  if (width == 0 || height == 0 || spool > kMaxSpoolBytes) return 0;
  m_width = width;
  m_height = height;
  m_rowBytes = u32(rowBytes);
  m_spool = nullptr;
  CInterfacePtr<IFileRef> file;
  const CXString prefix("MNGPixmap");
  if (comFailed(createFileRefInstance(&file)) || comFailed(file->createAsTempFile(&prefix))) return 0;
  if (comFailed(file->openFile(kFileAccessReadWrite, &m_spool))) {
    file->deleteFile();
    m_spool = nullptr;
    return 0;
  }
  if (comFailed(m_spool->setSize(spool)) || comFailed(m_spool->setPos(0))) {
    m_spool = nullptr;
    return 0;
  }
  return 1;
}

int CMNGPixmap::flushRow(CMNGUserData* data) {
  if (data->noRowPending) return 1;
  if (!m_spool || comFailed(m_spool->setPos(u64(data->currentRow) * m_rowBytes)) ||
      comFailed(m_spool->write(data->row.data(), m_rowBytes))) {
    return 0;
  }
  data->written[data->currentRow / 8] |= u8(1u << (data->currentRow % 8));
  data->noRowPending = true;
  return 1;
}

u8* CMNGPixmap::getCanvasLine(CMNGUserData* data, u32 line) {
  if (line >= m_height || !flushRow(data)) return nullptr;
  if (data->written[line / 8] & (1u << (line % 8))) {
    if (comFailed(m_spool->setPos(u64(line) * m_rowBytes)) || comFailed(m_spool->read(data->row.data(), m_rowBytes))) {
      return nullptr;
    }
  }
  data->currentRow = line;
  data->noRowPending = false;
  return data->row.data();
}

void CMNGPixmap::OnFinalRelease() {
  m_initialized = false;
  m_spool = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CMNGPixmap::XIPixmap::getInfo(unsigned* bitsPerPixel, unsigned* width, unsigned* height) {
  ORVAN_METHOD_PROLOGUE(CMNGPixmap, IPixmap);
  if (!pThis->m_initialized) return kcomFailure;
  *bitsPerPixel = pThis->m_bitsPerPixel;
  *width = pThis->m_width;
  *height = pThis->m_height;
  return kcomSuccess;
}

tResultCode CMNGPixmap::XIPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                                  unsigned bufferSize, void* buffer) {
  ORVAN_METHOD_PROLOGUE(CMNGPixmap, IPixmap);
  if (!pThis->m_initialized || !buffer || left > right || top > bottom || right > pThis->m_width ||
      bottom > pThis->m_height) {
    return kcomFailure;
  }
  const u64 rowSize = u64(right - left) * 4;
  if (rowSize * (bottom - top) > bufferSize) return kcomFailure;
  u8* out = static_cast<u8*>(buffer);
  for (u32 y = top; y < bottom; ++y, out += rowSize) {
    if (comFailed(pThis->m_spool->setPos(u64(y) * pThis->m_rowBytes + u64(left) * 4)) ||
        comFailed(pThis->m_spool->read(out, rowSize))) {
      return kcomFailure;
    }
  }
  return kcomSuccess;
}

tResultCode CMNGPixmap::XIPixmap::getQuality(int* quality) {
  ORVAN_METHOD_PROLOGUE(CMNGPixmap, IPixmap);
  *quality = pThis->m_quality;
  return kcomSuccess;
}

tResultCode CMNGPixmap::XIPixmap::setQuality(int quality) {
  ORVAN_METHOD_PROLOGUE(CMNGPixmap, IPixmap);
  pThis->m_quality = quality;
  return kcomSuccess;
}
