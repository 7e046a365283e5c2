// Frames and figures of movies, and the per-thread framework entry
// (CQuickTimeUtils.h).

#include "CQuickTimeUtils.h"

#include "CCthLocalStorage.h"
#include "CCthThread.h"
#include "CNSImagePixmap.h"
#include "IQuickTimeMovie.h"
#include "platform/imaging/CDecodedImage.h"
#include "platform/imaging/CPlatformMovie.h"

namespace {

// Nesting depth of beginQuickTime on each thread.
CCthLocalStorage<u32> g_quickTimeThreadRefCount(0);

}  // namespace

// Counts nested calls per thread and enters the framework only on the first one. Two begins and
// two ends take the count 0, 1, 2, 1, 0 with a single enterThread and a single leaveThread. The
// main thread is counted too, but never entered or left.
int CQuickTimeUtils::beginQuickTime() {
  const u32 count = g_quickTimeThreadRefCount;
  if (count == 0 && !cthIsMainThread()) CPlatformMovie::enterThread();
  g_quickTimeThreadRefCount = count + 1;
  return 1;
}

void CQuickTimeUtils::endQuickTime() {
  const u32 count = g_quickTimeThreadRefCount;
  // A surplus end is ignored; without this the unsigned count would wrap to 4294967295 and the
  // next begin would skip enterThread.
  if (count == 0) return;
  g_quickTimeThreadRefCount = count - 1;
  if (count == 1 && !cthIsMainThread()) CPlatformMovie::leaveThread();
}

int CQuickTimeUtils::getFrameImage(IQuickTimeMovie* movie, unsigned seconds, CDecodedImage** image) {
  *image = nullptr;
  CPlatformMovie* platformMovie = nullptr;
  if (!movie || movie->getMovie(&platformMovie) != 0 || !platformMovie) return 0;
  CRetained<CPlatformMovie> held(platformMovie);
  // The movie is attached for the duration of the grab and detached whether or not a frame was
  // found. The CPlatformMovie overload does no attaching, so its callers see to that themselves.
  attachMovieToCurrentThread(platformMovie);
  const int result = getFrameImage(platformMovie, seconds, image);
  detachMovieFromCurrentThread(platformMovie);
  return result;
}

// Second 0 stands for the poster frame. If no frame can be had for the requested time, the poster
// image is returned instead, so success does not prove that the frame is from that time.
int CQuickTimeUtils::getFrameImage(CPlatformMovie* movie, unsigned seconds, CDecodedImage** image) {
  *image = nullptr;
  if (!movie) return 0;
  // Widened first so that long movies do not overflow 32 bits; second 3 at a time scale of 600 is
  // time 1800.
  const int64 time = int64(seconds) * movie->timeScale();
  unsigned width = 0, height = 0;
  CDecodedImage* frame = nullptr;
  if (movie->hasFrameImagesWithAttributes() && getMovieSize(movie, &width, &height) && width && height) {
    frame = movie->frameImageAt(seconds > 0 ? time : movie->posterTime(), width, height);
  } else if (seconds > 0) {
    frame = movie->frameImageAt(time, 0, 0);
  }
  if (!frame) frame = movie->posterImage();
  *image = frame;
  return frame != nullptr;
}

namespace {

// The frame `seconds` into `movie` as a pixmap.
template <class Movie>
int pixmapOfFrame(Movie* movie, unsigned seconds, IPixmap** pixmap) {
  *pixmap = nullptr;
  CDecodedImage* image = nullptr;
  if (!CQuickTimeUtils::getFrameImage(movie, seconds, &image)) return 0;
  // Keeps the image alive while the pixmap is built from it, and lets it go on both outcomes.
  CRetained<CDecodedImage> held(image);
  return CNSImagePixmap::newObject(image, pixmap);
}

}  // namespace

int CQuickTimeUtils::getPixmap(IQuickTimeMovie* movie, unsigned seconds, IPixmap** pixmap) {
  return pixmapOfFrame(movie, seconds, pixmap);
}

int CQuickTimeUtils::getPixmap(CPlatformMovie* movie, unsigned seconds, IPixmap** pixmap) {
  return pixmapOfFrame(movie, seconds, pixmap);
}

// The clean aperture, where the movie has one, replaces the natural size. Fractions are cut off,
// so 853.3 becomes 853, and the outputs stay untouched on failure.
int CQuickTimeUtils::getMovieSize(CPlatformMovie* movie, unsigned* width, unsigned* height) {
  if (!movie) return 0;
  double w = 0, h = 0;
  movie->naturalSize(&w, &h);
  if (movie->hasApertureDimensions()) {
    double apertureWidth = 0, apertureHeight = 0;
    if (movie->cleanApertureSize(&apertureWidth, &apertureHeight)) {
      w = apertureWidth;
      h = apertureHeight;
    }
  }
  // Written as a negated range test so that NaN fails too; converting a double outside the range
  // of unsigned would be undefined.
  if (!(w >= 0 && w < 4294967296.0 && h >= 0 && h < 4294967296.0)) return 0;
  *width = unsigned(w);
  *height = unsigned(h);
  return 1;
}

// 1500 units at a scale of 600 give 2.5 seconds. An unusable scale or a negative duration reports
// 0 seconds and still returns 1.
int CQuickTimeUtils::getMovieDuration(CPlatformMovie* movie, double* seconds) {
  if (!movie) return 0;
  const int64 scale = movie->timeScale();
  const int64 value = movie->duration();
  *seconds = (scale > 0 && value >= 0) ? double(value) / double(scale) : 0;
  return 1;
}

int CQuickTimeUtils::setIdling(CPlatformMovie* movie, int idling) {
  if (!movie || !movie->supportsIdling()) return 0;
  movie->setIdling(idling != 0);
  return 1;
}

int CQuickTimeUtils::attachMovieToCurrentThread(CPlatformMovie* movie) {
  if (!movie) return 0;
  movie->attachToCurrentThread();
  return 1;
}

int CQuickTimeUtils::detachMovieFromCurrentThread(CPlatformMovie* movie) {
  if (!movie) return 0;
  movie->detachFromCurrentThread();
  return 1;
}
