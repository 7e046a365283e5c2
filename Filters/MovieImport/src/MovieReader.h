// CMovieReader: one read of one movie through FFmpeg, over the asset's
// data stream (MovieStreamIO.h): its properties and tags as ffprobe shows
// them, and the picture of its thumbnail.
//
// Bounded in time and memory whatever the file holds: FFmpeg probes at
// most kProbeBytes and kAnalyzeSeconds of it, decodes with one thread,
// refuses pictures above kMaxPixels (a frame's size is checked before it
// is decoded), reads at most kMaxPackets packets or kMaxPacketBytes to find
// the thumbnail's picture, and every step gives up once kTimeLimitSeconds
// have passed since the reader was made.
//
// The thumbnail is the first key frame at or after a tenth of the duration
// (one second in when the duration is not known), decoded alone; a movie
// without video shows its cover picture where it has one.
//
// checkData reads the packets of the file from its start, at most
// kCheckedBytes of them, and decodes its sound's first kCheckedSoundSeconds:
// most damage FFmpeg meets there it passes over and only logs, so the
// errors it logs during the read (MovieLog.h), as those it answers, are
// the read's problems, kept with the unreadable file and the undecodable
// or damaged picture for the caller to report.

#ifndef MOVIE_READER_H
#define MOVIE_READER_H

#include <chrono>
#include <vector>

#include "MovieLibraries.h"
#include "MovieLog.h"
#include "MoviePicture.h"
#include "MovieProperties.h"
#include "MovieStreamIO.h"

class IDataStream;

class CMovieReader {
 public:
  static constexpr u64 kProbeBytes = 5000000;
  static constexpr double kAnalyzeSeconds = 5;
  static constexpr u64 kMaxPixels = u64(1) << 25;  // 7680 x 4320 fit
  static constexpr u32 kMaxSide = 16384;
  static constexpr unsigned kMaxPackets = 4096;
  static constexpr u64 kMaxPacketBytes = 64 * 1024 * 1024;
  static constexpr double kTimeLimitSeconds = 20;
  static constexpr u64 kCheckedBytes = 16 * 1024 * 1024;
  static constexpr double kCheckedSoundSeconds = 2;

  // Opens `stream` (of `size` bytes) with FFmpeg's demultiplexer
  // `demuxer` and reads its streams; opened() tells whether that worked.
  // REQUIRES: `calls` loaded.
  CMovieReader(const tMovieCalls& calls, IDataStream* stream, u64 size, const char* demuxer);
  ~CMovieReader();
  CMovieReader(const CMovieReader&) = delete;
  CMovieReader& operator=(const CMovieReader&) = delete;

  bool opened() const { return m_format != nullptr; }
  // REQUIRES: opened().
  tMovieProperties properties() const;
  // Whether there is a picture to show: a video stream or a cover.
  bool hasPicture() const { return m_video >= 0 || m_cover >= 0; }
  // The thumbnail's picture fitting `longest` pixels (0: at its display
  // size); false, with a problem kept when the file is to blame, when none
  // can be had. REQUIRES: opened().
  bool thumbnail(u32 longest, tMoviePicture* picture);
  // Reads the packets from the start as said above. REQUIRES: opened().
  void checkData();
  // The problems met so far, each once; they are taken.
  std::vector<tMovieProblem> takeProblems();

 private:
  static int interrupted(void* opaque);
  bool timeIsUp() const { return std::chrono::steady_clock::now() >= m_deadline; }
  void open(const char* demuxer);
  void keepProblem(tMovieProblem::tKind kind, int error, double seconds = 0);
  std::string errorText(int error) const;
  // The key packet of the thumbnail into `packet`; false when none came.
  bool findThumbnailPacket(AVPacket* packet, double* seconds);
  // Decodes `packet` alone with the decoder of stream `index` into a
  // picture; false (with a problem kept) when it does not decode.
  bool decodePicture(int index, const AVPacket& packet, double seconds, u32 longest, tMoviePicture* picture);

  // Opens a decoder of stream `index` within the decoding bounds; null,
  // with a problem kept, when it cannot be opened.
  AVCodecContext* openDecoder(int index, double seconds);

  const tMovieCalls& m_ff;
  CMovieLog m_log;
  const std::chrono::steady_clock::time_point m_deadline;
  CMovieStreamIO m_io;
  AVFormatContext* m_format = nullptr;
  int m_video = -1;  // the first video stream that is no cover
  int m_audio = -1;
  int m_cover = -1;  // the first cover picture
  std::vector<tMovieProblem> m_problems;
};

#endif  // MOVIE_READER_H
