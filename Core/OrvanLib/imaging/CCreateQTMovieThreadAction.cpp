// Movie creation on the main thread (CCreateQTMovieThreadAction.h).

#include "CCreateQTMovieThreadAction.h"

#include <cmath>

#include "platform/imaging/CPlatformMovie.h"
#include "uerErrors.h"

CCreateQTMovieThreadAction::CCreateQTMovieThreadAction(const CXString& path, u32 firstFrame, u32 lastFrame,
                                                       double frameRate)
    : CThreadAction(1, 0), m_path(path), m_firstFrame(firstFrame), m_lastFrame(lastFrame), m_frameRate(frameRate) {}

CCreateQTMovieThreadAction::~CCreateQTMovieThreadAction() {
  // Non-null only while a finished movie has not been collected through takeMovie.
  if (m_movie) m_movie->release();
}

// Passes the action's reference to the caller. Clearing the member keeps the destructor from
// releasing that movie too, and a second call answers null.
CPlatformMovie* CCreateQTMovieThreadAction::takeMovie() {
  CPlatformMovie* movie = m_movie;
  m_movie = nullptr;
  return movie;
}

void CCreateQTMovieThreadAction::shotRange(int64 timeScale, u32 firstFrame, u32 lastFrame, double frameRate,
                                           int64* start, int64* length) {
  // With a time scale of 600 at 25 frames per second a frame is 24 ticks, so frames 10 to 19 start
  // at 240 and last 240 ticks, the last frame included. The rate must not be zero; doActionSelf
  // checks that before calling.
  const double ticksPerFrame = double(timeScale) / frameRate;
  *start = std::llround(firstFrame * ticksPerFrame);
  *length = std::llround((double(lastFrame) - firstFrame + 1) * ticksPerFrame);
}

int CCreateQTMovieThreadAction::doActionSelf() {
  const char* path = m_path.getCharBuf();
  // A null path makes no movie and sets no message, so it ends in the plain 0 below.
  CRetained<CPlatformMovie> movie(path ? CPlatformMovie::movieWithFile(path, &m_errorMessage) : nullptr);
  if (!movie) return m_errorMessage.isEmpty() ? 0 : uerNoErrorParam(2000, &m_errorMessage);
  CPlatformMovie* shot = nullptr;
  // A shot needs a positive frame rate and frames in order; anything else
  // opens the whole movie.
  if (m_lastFrame != kWholeMovie && m_frameRate > 0 && m_lastFrame >= m_firstFrame) {
    int64 start = 0, length = 0;
    shotRange(movie->timeScale(), m_firstFrame, m_lastFrame, m_frameRate, &start, &length);
    shot = movie->movieRestrictedTo(start, length);
    if (!shot) {
      movie->setSelection(start, length);
      movie->setPlaysSelectionOnly(true);
    }
  }
  // With a separate shot, the whole movie stays with `movie`, which lets go of it on return;
  // otherwise detach hands over the whole movie itself.
  CPlatformMovie* result = shot ? shot : movie.detach();
  result->setIdling(false);
  result->detachFromCurrentThread();
  m_movie = result;
  return 1;
}
