// TIFF previews (TiffPreview.h) through libtiff: the asset's data stream
// behind libtiff's client procedures, per-call error handlers on the open
// options (libtiff's own handlers are process-wide), and the RGBA
// rendering of the first directory, which covers strips and tiles, every
// depth, photometric and usual compression.

#include "TiffPreview.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MemoryPixmaps.h"
#include "uerErrors.h"

namespace {

constexpr int kErrLibrary = 8000;
constexpr int kErrNoMemory = 1000;
constexpr unsigned kRGBBits = 24;
// Files up to this size are read into memory once and handed to libtiff as
// its map of the file: libtiff reads small uncompressed tiles only from a
// map (without one it refuses their byte counts), and a map saves its
// seeks.
constexpr u64 kLargestMappedFile = u64(1) << 30;
// The largest block libtiff may allocate at once (a strip or tile buffer):
// what 16 bytes a pixel of the largest image need, at most 1 GiB. A
// directory declaring thousands of samples a pixel is refused by libtiff
// instead of sizing a buffer of gigabytes.
constexpr u64 kBytesPerPixelOfLibraryBlocks = 16;

// The stream libtiff reads, its bytes when mapped, and the first error
// libtiff reported.
struct tTiffSource {
  IDataStream* stream;
  u64 size;
  std::vector<u8> mapped;
  std::string error;
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t count) {
  tTiffSource* source = static_cast<tTiffSource*>(handle);
  u64 pos = 0;
  if (count < 0 || source->stream->getPos(&pos) != kcomSuccess || pos > source->size) return -1;
  // The stream reads only whole requests; libtiff asks past the end and
  // expects what is there.
  const u64 available = std::min<u64>(u64(count), source->size - pos);
  if (available && source->stream->read(buffer, available) != kcomSuccess) return -1;
  return tmsize_t(available);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  tTiffSource* source = static_cast<tTiffSource*>(handle);
  u64 base = 0;
  if (whence == SEEK_CUR && source->stream->getPos(&base) != kcomSuccess) return toff_t(-1);
  if (whence == SEEK_END) base = source->size;
  const u64 target = base + offset;
  if (target < base || target > source->size || source->stream->setPos(target) != kcomSuccess) return toff_t(-1);
  return target;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<tTiffSource*>(handle)->size; }
int mapProc(thandle_t handle, void** base, toff_t* size) {
  tTiffSource* source = static_cast<tTiffSource*>(handle);
  if (source->size == 0 || source->size > kLargestMappedFile) return 0;
  try {
    source->mapped.resize(source->size);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (source->stream->setPos(0) != kcomSuccess ||
      source->stream->read(source->mapped.data(), source->size) != kcomSuccess) {
    source->mapped.clear();
    return 0;
  }
  *base = source->mapped.data();
  *size = source->size;
  return 1;
}

void unmapProc(thandle_t handle, void*, toff_t) { static_cast<tTiffSource*>(handle)->mapped.clear(); }

int keepError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  tTiffSource* source = static_cast<tTiffSource*>(user);
  if (source->error.empty()) {
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    source->error = module ? std::string(module) + ": " + text : std::string(text);
  }
  return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct tTiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct tOptionsFreer {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

tResultCode libraryFailure(const tTiffSource& source) {
  CXString text(source.error.empty() ? "The TIFF data cannot be read." : source.error.c_str());
  uerNoErrorParam(kErrLibrary, &text);
  return kcomFailure;
}

std::unique_ptr<TIFF, tTiffCloser> openTiff(tTiffSource* source, u64 maxPixels) {
  std::unique_ptr<TIFFOpenOptions, tOptionsFreer> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  const u64 maxBlock = std::min(kLargestMappedFile, maxPixels * kBytesPerPixelOfLibraryBlocks);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(maxBlock));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepError, source);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreWarning, source);
  return std::unique_ptr<TIFF, tTiffCloser>(TIFFClientOpenExt("preview", "r", source, readProc, writeProc, seekProc,
                                                              closeProc, sizeProc, mapProc, unmapProc,
                                                              options.get()));
}

// An alpha-premultiplied pixel of libtiff's rendering over white.
u8 overWhite(u32 channel, u32 alpha) { return u8(std::min<u32>(255, channel + 255 - alpha)); }

std::vector<u8> rgbOverWhite(const std::vector<u32>& rgba) {
  std::vector<u8> rgb(rgba.size() * 3);
  for (size_t i = 0; i < rgba.size(); ++i) {
    const u32 pixel = rgba[i], alpha = TIFFGetA(pixel);
    rgb[3 * i] = overWhite(TIFFGetR(pixel), alpha);
    rgb[3 * i + 1] = overWhite(TIFFGetG(pixel), alpha);
    rgb[3 * i + 2] = overWhite(TIFFGetB(pixel), alpha);
  }
  return rgb;
}

}  // namespace

tResultCode tiffRenderPreview(IDataStream* stream, u64 maxPixels, IPixmap** out) {
  tTiffSource source = {stream, 0, {}, {}};
  if (stream->getSize(&source.size) != kcomSuccess || stream->setPos(0) != kcomSuccess) return kcomFailure;
  const std::unique_ptr<TIFF, tTiffCloser> tiff = openTiff(&source, maxPixels);
  u32 width = 0, height = 0;
  if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0) {
    return libraryFailure(source);
  }
  if (u64(width) * height > maxPixels) {
    uerNoError(kErrNoMemory);
    return kcomFailure;
  }
  std::vector<u32> rgba;
  try {
    rgba.resize(u64(width) * height);
  } catch (const std::bad_alloc&) {
    uerNoError(kErrNoMemory);
    return kcomFailure;
  }
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, rgba.data(), ORIENTATION_TOPLEFT, 1) ||
      !source.error.empty()) {
    return libraryFailure(source);
  }
  std::vector<u8> rgb = rgbOverWhite(rgba);
  return newMemoryPixmap(kRGBBits, width, height, rgb, out);
}

tResultCode tiffGetPreview(IAssetAccess* asset, const _GUID& type, void** preview) {
  if (!asset || !preview) return kcomFailure;
  *preview = nullptr;
  if (type != IID_IPixmap) return kcomNotImplemented;
  CInterfacePtr<IDataStream> stream;
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream) return kcomFailure;
  IPixmap* pixmap = nullptr;
  const tResultCode result = tiffRenderPreview(stream, kTiffPreviewMaxPixels, &pixmap);
  if (result == kcomSuccess) *preview = pixmap;
  return result;
}
