// IQuickTimeMovie: an open movie of a video asset (CQuickTimeMovie.h),
// handed to CQuickTimeUtils (CQuickTimeUtils.h) to grab frames.
#ifndef I_QUICKTIME_MOVIE_H
#define I_QUICKTIME_MOVIE_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CPlatformMovie;

// {42237EF0-0C2E-11D3-A012-0000C0E166DC}
inline constexpr _GUID IID_IQuickTimeMovie = {
    0x42237EF0, 0x0C2E, 0x11D3, {0xA0, 0x12, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

class IQuickTimeMovie : public IUnknown {
 public:
  // The movie with one more retain for the caller; the failure code when no
  // movie is open.
  virtual tResultCode getMovie(CPlatformMovie** movie) = 0;

 protected:
  ~IQuickTimeMovie() = default;
};

#endif  // I_QUICKTIME_MOVIE_H
