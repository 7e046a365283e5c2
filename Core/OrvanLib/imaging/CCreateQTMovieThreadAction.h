// CCreateQTMovieThreadAction: creates a movie from a file on the main
// thread, where the movie framework wants movies made
// (CQuickTimeMovie.cpp). For a shot inside the movie the movie is
// restricted to the shot's frames, or, when that cannot be done, plays
// only them as its selection. The movie leaves the main thread detached and
// without idling. Not exported.
#ifndef CCREATE_QT_MOVIE_THREAD_ACTION_H
#define CCREATE_QT_MOVIE_THREAD_ACTION_H

#include <climits>

#include "CThreadAction.h"
#include "CXString.h"
#include "OrvanTypes.h"

class CPlatformMovie;

// A waiting action, kept by its caller.
class CCreateQTMovieThreadAction : public CThreadAction {
 public:
  // The last frame that stands for "the whole movie".
  static constexpr u32 kWholeMovie = INT32_MAX;

  // `path` is the movie file's path; a shot is frames first to last at
  // `frameRate` frames per second.
  CCreateQTMovieThreadAction(const CXString& path, u32 firstFrame, u32 lastFrame, double frameRate);
  ~CCreateQTMovieThreadAction() override;
  CCreateQTMovieThreadAction(const CCreateQTMovieThreadAction&) = delete;
  CCreateQTMovieThreadAction& operator=(const CCreateQTMovieThreadAction&) = delete;

  // executeInMainThreadInternal answers 1 with a movie, 0 with the error of
  // the failure (502 when the main thread cannot run it, 2000 with the
  // framework's message when it gave one).
  // The movie made, retained for the caller, which then owns it.
  CPlatformMovie* takeMovie();

  // The shot's range in units of `timeScale`: ticks per frame t = scale /
  // rate, start = round(first x t), length = round((last - first + 1) x t).
  static void shotRange(int64 timeScale, u32 firstFrame, u32 lastFrame, double frameRate, int64* start, int64* length);

 private:
  int doActionSelf() override;

  CXString m_path;
  u32 m_firstFrame;
  u32 m_lastFrame;
  double m_frameRate;
  CXString m_errorMessage;
  CPlatformMovie* m_movie = nullptr;
};

#endif  // CCREATE_QT_MOVIE_THREAD_ACTION_H
