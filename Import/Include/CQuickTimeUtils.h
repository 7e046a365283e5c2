// CQuickTimeUtils: frames and figures of open movies (CQuickTimeMovie.h),
// and the per-thread entry into the movie framework.
//
// A thread other than the main thread brackets its use of movies with
// beginQuickTime and endQuickTime, which nest and are counted per thread.
// A movie is attached to the thread that grabs from it for the duration of
// the grab. Times are whole seconds from the start of the movie (or shot).
#ifndef CQUICKTIME_UTILS_H
#define CQUICKTIME_UTILS_H

#include "OrvanTypes.h"

class CDecodedImage;
class CPlatformMovie;
class IPixmap;
class IQuickTimeMovie;

class CQuickTimeUtils {
 public:
  // Enters the framework on the calling thread at the outermost call;
  // always 1.
  static int beginQuickTime();
  // Leaves it at the call that matches the outermost beginQuickTime; a call
  // without a beginQuickTime does nothing.
  static void endQuickTime();

  // The frame shown `seconds` into the movie, as a 24-bit RGB image
  // retained for the caller: at the movie's size where the movie can scale
  // its frames; at 0 seconds, and when no other frame can be had, the
  // poster frame. 0 when there is no frame at all.
  static int getFrameImage(IQuickTimeMovie* movie, unsigned seconds, CDecodedImage** image);
  static int getFrameImage(CPlatformMovie* movie, unsigned seconds, CDecodedImage** image);
  // The same frame as a 24-bit pixmap (CNSImagePixmap.h) with one
  // reference for the caller.
  static int getPixmap(IQuickTimeMovie* movie, unsigned seconds, IPixmap** pixmap);
  static int getPixmap(CPlatformMovie* movie, unsigned seconds, IPixmap** pixmap);

  // The natural size, or the clean-aperture size of the first video track
  // where the movie has aperture dimensions, truncated to whole pixels.
  static int getMovieSize(CPlatformMovie* movie, unsigned* width, unsigned* height);
  // The duration in seconds; 0 when the time scale is not positive or the
  // duration is negative.
  static int getMovieDuration(CPlatformMovie* movie, double* seconds);
  // Turns idling on or off where the movie supports it; whether it did.
  static int setIdling(CPlatformMovie* movie, int idling);
  static int attachMovieToCurrentThread(CPlatformMovie* movie);
  static int detachMovieFromCurrentThread(CPlatformMovie* movie);
};

#endif  // CQUICKTIME_UTILS_H
