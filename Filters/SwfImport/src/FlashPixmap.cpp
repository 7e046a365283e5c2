// The rendered SWF frame (FlashPixmap.h).

#include "FlashPixmap.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "IDataStream.h"
#include "player/Player.h"
#include "render/Image.h"
#include "uerErrors.h"

namespace {

constexpr u64 kLargestMovie = 2147483646;

void* funcMalloc(unsigned size) { return std::malloc(size); }
void* funcRealloc(void* p, unsigned size) { return std::realloc(p, size); }
void funcFree(void* p) { std::free(p); }
// The player's messages have no reader in a preview.
void doNothing(const char*, ...) {}

// A failed read delivers nothing, so the reader sees the end of the data.
int funcRead(void* stream, void* buffer, int n) {
  return n > 0 && static_cast<IDataStream*>(stream)->read(buffer, u64(n)) >= 0 ? n : 0;
}
void funcSetOffset(void* stream, int offset) { static_cast<IDataStream*>(stream)->setPos(u64(offset < 0 ? 0 : offset)); }
int funcIsEOF(void* stream) {
  auto* s = static_cast<IDataStream*>(stream);
  u64 position = 0, size = 0;
  return s->getPos(&position) >= 0 && s->getSize(&size) >= 0 && position < size ? 0 : 1;
}

// The part of a width x height image that a movie of movieWidth x
// movieHeight fitted into it covers.
void coveredSize(double movieWidth, double movieHeight, unsigned* width, unsigned* height) {
  const double sx = movieWidth / *width, sy = movieHeight / *height;
  if (sx > sy)
    *height = unsigned(movieHeight / sx + 0.5);
  else
    *width = unsigned(movieWidth / sy + 0.5);
}

}  // namespace

bool CFlashPixmap::createInstance(IDataStream* stream, unsigned width, unsigned height, const double& seconds,
                                  IPixmap** out) {
  if (stream == nullptr || out == nullptr) return false;
  CFlashPixmap* pixmap = new (std::nothrow) CFlashPixmap;
  if (pixmap == nullptr) {
    uerNoError(1000);
    return false;
  }
  *out = nullptr;
  const bool made = pixmap->initialize(stream, width, height, seconds) &&
                    pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(out)) == kcomSuccess;
  pixmap->ExternalRelease();
  return made && *out != nullptr;
}

CFlashPixmap::~CFlashPixmap() { destroyImage(); }

void CFlashPixmap::destroyImage() {
  dd_destroyImage(m_image, funcFree);
  m_image = nullptr;
}

bool CFlashPixmap::initialize(IDataStream* stream, unsigned width, unsigned height, const double& seconds) {
  u64 size = 0;
  if (stream->setPos(0) < 0 || stream->getSize(&size) < 0 || size > kLargestMovie) return false;
  _ddPlayer* player = dd_newPlayer_ExternalIO(stream, int(size), m_image, funcMalloc, funcRealloc, funcFree, funcRead,
                                              funcSetOffset, funcIsEOF, doNothing, doNothing);
  if (player == nullptr) return false;
  double movieWidth = 0, movieHeight = 0;
  bool rendered = ddPlayer_readMovie(player) == 0 &&
                  ddPlayer_getMovieDimensions(player, &movieWidth, &movieHeight) == 0 && movieWidth >= 0.5 &&
                  movieHeight >= 0.5;
  if (rendered) {
    const int frames = int(ddPlayer_getFrameRate(player) * seconds) + 1;
    if (width == 0 || height == 0) {
      width = unsigned(movieWidth + 0.5);
      height = unsigned(movieHeight + 0.5);
    }
    destroyImage();
    m_image = dd_newImage(int(width), int(height), funcMalloc);
    rendered = m_image != nullptr;
    if (rendered) {
      ddPlayer_setImage(player, m_image);
      for (int i = 0; i < frames; ++i) ddPlayer_step(player);
      ddPlayer_updateDisplay(player, nullptr, nullptr);
      coveredSize(movieWidth, movieHeight, &width, &height);
      describeImage(24, width, height);
    }
  }
  dd_destroyPlayer(player);
  if (!rendered) destroyImage();
  return rendered;
}

tResultCode CFlashPixmap::getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                          unsigned bufferSize, void* buffer) {
  const u64 rowLength = (u64(right > left ? right - left : 0) * 24 + 7) / 8;
  if (m_image == nullptr || m_image->data == nullptr || buffer == nullptr ||
      u64(bufferSize) < rowLength * (bottom > top ? bottom - top : 0))
    return kcomFailure;
  return CRasterPixmap::getPixelsInRect(left, top, right, bottom, bufferSize, buffer);
}

tResultCode CFlashPixmap::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom,
                                     unsigned char* out) {
  for (unsigned y = top; y < bottom; ++y) {
    const unsigned char* row = m_image->data + u64(y) * m_image->rowstride;
    for (unsigned x = left; x < right; ++x) {
      const unsigned char* p = row + u64(x) * 4;
      uint32_t word;
      std::memcpy(&word, p, 4);
      *out++ = uint8_t(word >> 24);
      *out++ = uint8_t(word >> 16);
      *out++ = uint8_t(word >> 8);
    }
  }
  return kcomSuccess;
}
