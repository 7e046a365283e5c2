// A raw file opened in LibRaw (RawDecoder.h).

#include "raw/RawDecoder.h"

#include <cmath>
#include <new>
#include <string>
#include <utility>

#include "CCthThread.h"

namespace {

// The EXIF Flash tag, a SHORT whose bit 0 tells that the flash fired.
constexpr int kExifFlash = 0x9209;
constexpr int kExifShort = 3;

// The thread's LibRaw object, and whether a decoder uses it.
struct tThreadLibRaw {
  std::unique_ptr<LibRaw> object;
  bool inUse = false;
};
thread_local tThreadLibRaw t_libraw;

}  // namespace

template <class tCall>
int CRawDecoder::guarded(tCall call) {
  // LibRaw turns its own failures into codes; an exception that still
  // leaves it (memory for a C++ container) must not cross the filter.
  try {
    return call();
  } catch (const std::bad_alloc&) {
    m_problems.memoryError("the raw data");
    return LIBRAW_UNSUFFICIENT_MEMORY;
  } catch (...) {
    return LIBRAW_UNSPECIFIED_ERROR;
  }
}

CRawDecoder::CRawDecoder(IDataStream* stream, std::string source)
    : m_problems(std::move(source)), m_stream(stream, &m_problems) {
  if (!t_libraw.inUse) {
    if (!t_libraw.object) t_libraw.object.reset(new (std::nothrow) LibRaw(LIBRAW_OPTIONS_NONE));
    m_libraw = t_libraw.object.get();
    t_libraw.inUse = m_libraw != nullptr;
  }
  if (!m_libraw) {
    m_own.reset(new (std::nothrow) LibRaw(LIBRAW_OPTIONS_NONE));
    m_libraw = m_own.get();
  }
  if (!m_libraw || !m_stream.valid()) {
    m_result = LIBRAW_UNSUFFICIENT_MEMORY;
    return;
  }
  m_libraw->set_dataerror_handler(&CRawDecoder::dataError, this);
  m_libraw->set_memerror_handler(&CRawDecoder::memoryError, this);
  m_libraw->set_exifparser_handler(&CRawDecoder::exifTag, this);
  m_libraw->set_progress_handler(&CRawDecoder::progress, this);
  libraw_output_params_t& params = m_libraw->imgdata.params;
  params.max_raw_memory_mb = kLargestRawMegabytes;
  params.use_camera_wb = 1;
  params.output_color = 1;  // sRGB
  params.output_bps = 8;
  open();
}

CRawDecoder::~CRawDecoder() {
  if (!m_libraw) return;
  m_libraw->recycle();
  // The handlers point at this decoder: the object's next user sets its
  // own.
  m_libraw->set_dataerror_handler(nullptr, nullptr);
  m_libraw->set_memerror_handler(nullptr, nullptr);
  m_libraw->set_exifparser_handler(nullptr, nullptr);
  m_libraw->set_progress_handler(nullptr, nullptr);
  if (m_libraw == t_libraw.object.get()) t_libraw.inUse = false;
}

void CRawDecoder::dataError(void* self, const char*, int offset) {
  static_cast<CRawDecoder*>(self)->m_problems.dataError(offset);
}

void CRawDecoder::memoryError(void* self, const char*, const char* where) {
  static_cast<CRawDecoder*>(self)->m_problems.memoryError(where);
}

void CRawDecoder::exifTag(void* self, int tag, int type, int count, unsigned order, void* stream, INT64) {
  if (tag != kExifFlash || type != kExifShort || count < 1) return;
  u8 bytes[2] = {};
  if (static_cast<LibRaw_abstract_datastream*>(stream)->read(bytes, 1, 2) != 2) return;
  const unsigned value = order == 0x4949 ? unsigned(bytes[0] | bytes[1] << 8) : unsigned(bytes[0] << 8 | bytes[1]);
  static_cast<CRawDecoder*>(self)->m_flash = (value & 1) != 0;
}

int CRawDecoder::progress(void*, enum LibRaw_progress, int, int) {
  CCthThread* const thread = cthGetCurrentThread();
  return thread && thread->shouldStop() ? 1 : 0;
}

void CRawDecoder::outputSize(u32* width, u32* height) const {
  const libraw_image_sizes_t& sizes = m_libraw->imgdata.sizes;
  double w = sizes.width, h = sizes.height;
  if (const int fujiWidth = m_libraw->is_fuji_rotated()) {
    // The 45-degree sensors, turned straight.
    w = fujiWidth / std::sqrt(0.5);
    h = (sizes.height - fujiWidth) / std::sqrt(0.5);
  } else if (sizes.pixel_aspect < 0.995) {
    h = h / sizes.pixel_aspect + 0.5;
  } else if (sizes.pixel_aspect > 1.005) {
    w = w * sizes.pixel_aspect + 0.5;
  }
  *width = u32(w);
  *height = u32(h);
  if (sizes.flip & 4) std::swap(*width, *height);
}

int CRawDecoder::open() {
  m_result = guarded([&] { return m_libraw->open_datastream(&m_stream); });
  return m_result;
}

bool CRawDecoder::unpackPreview(tRawPreview* out) {
  // thumbOK checks the preview's place against the file: LibRaw's failing
  // read of a preview past the end would close the file for every later
  // step.
  if (!opened() || !m_libraw->thumbOK(INT64(kLargestPreviewBytes))) return false;
  if (guarded([&] { return m_libraw->unpack_thumb(); }) != LIBRAW_SUCCESS) {
    // A preview that fails to unpack anyway leaves LibRaw's object closed:
    // the file is opened again for its sensor data.
    open();
    return false;
  }
  const libraw_thumbnail_t& thumbnail = m_libraw->imgdata.thumbnail;
  if (thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG && thumbnail.thumb && thumbnail.tlength) {
    out->kind = tRawPreview::tKind::kJpeg;
    out->width = thumbnail.twidth;
    out->height = thumbnail.theight;
    out->bytes.assign(thumbnail.thumb, thumbnail.thumb + thumbnail.tlength);
    return true;
  }
  int error = LIBRAW_SUCCESS;
  libraw_processed_image_t* const image = m_libraw->dcraw_make_mem_thumb(&error);
  const bool usable = image && image->type == LIBRAW_IMAGE_BITMAP && image->colors == 3 && image->bits == 8 &&
                      u64(image->width) * image->height * 3 <= image->data_size;
  if (usable) {
    out->kind = tRawPreview::tKind::kPixels;
    out->width = image->width;
    out->height = image->height;
    out->bytes.assign(image->data, image->data + size_t(image->width) * image->height * 3);
  }
  LibRaw::dcraw_clear_mem(image);
  return usable;
}

u64 CRawDecoder::developBytes(bool halfSize) const {
  const libraw_image_sizes_t& sizes = m_libraw->imgdata.sizes;
  const libraw_iparams_t& identity = m_libraw->imgdata.idata;
  // The sensor data as read (a value a pixel, four for the full-colour
  // kinds), the four-channel picture LibRaw works on, and the 8-bit copy
  // it hands out.
  const u64 sensorPixels = u64(sizes.raw_width) * sizes.raw_height;
  const u64 sensorBytes = sensorPixels * (identity.filters ? 2 : 8);
  u32 width = 0, height = 0;
  outputSize(&width, &height);
  u64 picturePixels = u64(width) * height;
  if (halfSize) picturePixels /= 4;
  return sensorBytes + picturePixels * 8 + picturePixels * 3;
}

bool CRawDecoder::develop(bool halfSize, tRawPicture* out) {
  if (!opened() || m_developed) return false;
  if (const u64 bytes = developBytes(halfSize); bytes > kLargestDevelopBytes) {
    // Not the file's fault: the log says why the raw has no picture.
    m_problems.warning("developing the sensor data would take " + std::to_string(bytes >> 20) + " MB, more than the " +
                       std::to_string(kLargestDevelopBytes >> 20) + " MB allowed");
    return false;
  }
  m_developed = true;
  m_libraw->imgdata.params.half_size = halfSize ? 1 : 0;
  if (guarded([&] { return m_libraw->unpack(); }) != LIBRAW_SUCCESS ||
      guarded([&] { return m_libraw->dcraw_process(); }) != LIBRAW_SUCCESS) {
    return false;
  }
  int error = LIBRAW_SUCCESS;
  libraw_processed_image_t* image = nullptr;
  guarded([&] {
    image = m_libraw->dcraw_make_mem_image(&error);
    return error;
  });
  const bool usable = image && image->type == LIBRAW_IMAGE_BITMAP && image->colors == 3 && image->bits == 8 &&
                      u64(image->width) * image->height * 3 <= image->data_size;
  if (usable) {
    out->width = image->width;
    out->height = image->height;
    out->pixels.assign(image->data, image->data + size_t(image->width) * image->height * 3);
  }
  LibRaw::dcraw_clear_mem(image);
  return usable;
}
