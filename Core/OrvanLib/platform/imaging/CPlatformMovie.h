// CPlatformMovie: a movie opened for information and frame grabbing, the
// layer beneath the movie support (CQuickTimeMovie.h, CQuickTimeUtils.h).
// Times are counts of the movie's time scale (units per second).
//
// Movies are opened by path through an opener, FFmpeg's by default
// (CFFmpegMovie.cpp); tests put a fake in its place. A movie may be
// restricted to a time range, or, where that is not possible, play only a
// selection. It keeps the asset it was opened from, and a temporary local
// copy of it, for exactly as long as it lives, and deletes the copy when it
// goes.
//
// The per-thread entry, attaching a movie to a thread and idling are the
// framework rules that callers keep (CQuickTimeUtils.h); this layer needs
// no work for them, and only counts the threads inside.
#ifndef CPLATFORM_MOVIE_H
#define CPLATFORM_MOVIE_H

#include "CRetainedObject.h"
#include "OrvanTypes.h"

class CDecodedImage;
class CXString;
class IAssetAccess;

class CPlatformMovie : public CRetainedObject {
 public:
  // Opens the movie file at the UTF-8 `path`, retained for the caller; null
  // when it cannot, with the framework's message in *message where it gave
  // one.
  typedef CPlatformMovie* (*tOpener)(const char* path, CXString* message);
  static CPlatformMovie* movieWithFile(const char* path, CXString* message);
  // Puts another opener in place (null: the default) and returns the one
  // that was in place. For tests; not synchronised with opening.
  static tOpener setOpener(tOpener opener);

  // Entering and leaving the framework on a secondary thread; the count of
  // threads inside, for diagnostics and tests.
  static void enterThread();
  static void leaveThread();
  static u32 threadsInside();

  virtual int64 timeScale() = 0;
  virtual void naturalSize(double* width, double* height) = 0;
  // Whether the movie has aperture-mode dimensions, and the clean-aperture
  // dimensions of its first video track (0 when it has none).
  virtual bool hasApertureDimensions() = 0;
  virtual bool cleanApertureSize(double* width, double* height) = 0;
  virtual int64 duration() = 0;
  virtual int64 posterTime() = 0;

  // A new movie, retained for the caller, that holds only [start, start +
  // length) of this one; null when the movie cannot be restricted.
  virtual CPlatformMovie* movieRestrictedTo(int64 start, int64 length) = 0;
  virtual void setSelection(int64 start, int64 length) = 0;
  virtual void setPlaysSelectionOnly(bool selectionOnly) = 0;

  virtual bool supportsIdling() { return true; }
  virtual void setIdling(bool) {}
  virtual void attachToCurrentThread() {}
  virtual void detachFromCurrentThread() {}

  // Whether frameImageAt takes a requested size.
  virtual bool hasFrameImagesWithAttributes() { return true; }
  // The frame shown at `time`, scaled to width x height (0 x 0: the natural
  // size), as a 24-bit RGB image retained for the caller; null when there
  // is none.
  virtual CDecodedImage* frameImageAt(int64 time, u32 width, u32 height) = 0;
  // The frame at the poster time at the natural size.
  CDecodedImage* posterImage() { return frameImageAt(posterTime(), 0, 0); }

  // Keeps `asset` and `tempFile` (either may be null) with one reference
  // each until the movie goes; the temporary copy is then deleted.
  void setAssetAccessObjects(IAssetAccess* asset, IAssetAccess* tempFile);

 protected:
  CPlatformMovie() = default;
  ~CPlatformMovie() override;

 private:
  IAssetAccess* m_pIAssetAccess = nullptr;
  IAssetAccess* m_pITempFileAssetAccess = nullptr;
};

// The default opener, over FFmpeg.
CPlatformMovie* ffmpegOpenMovie(const char* path, CXString* message);

#endif  // CPLATFORM_MOVIE_H
