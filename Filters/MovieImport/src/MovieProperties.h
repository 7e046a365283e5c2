// What the movie filter reads of a movie, as ffprobe shows it: the
// container's duration, bit rate and tags, and the first video and the
// first sound stream (a cover picture is no video stream). Values a file
// does not give stay 0 or empty.
#ifndef MOVIE_PROPERTIES_H
#define MOVIE_PROPERTIES_H

#include <string>
#include <utility>
#include <vector>

#include "OrvanTypes.h"

struct tMovieStream {
  bool present = false;
  // FFmpeg's short and long codec names ("h264", "H.264 / AVC / ...").
  std::string codec;
  std::string codecDescription;
  double bitRate = 0;  // kbit/s
};

struct tMovieVideo : tMovieStream {
  u32 width = 0, height = 0;  // pixels, as stored
  double frameRate = 0;       // frames per second, the average
};

struct tMovieAudio : tMovieStream {
  u32 sampleRate = 0;  // Hz
  u32 channels = 0;
  std::string layout;  // "stereo", "5.1(side)", ...
};

struct tMovieProperties {
  double duration = 0;  // seconds
  double bitRate = 0;   // kbit/s of the whole file
  tMovieVideo video;
  tMovieAudio audio;
  // The container's tags in the file's order, keys as the file spells them.
  std::vector<std::pair<std::string, std::string>> tags;
};

// A problem met reading a movie that the file's kind was recognised for;
// `reason` is FFmpeg's word for it where it gave one.
struct tMovieProblem {
  enum tKind {
    // FFmpeg could not open the file or read its streams; `reason` says
    // why in FFmpeg's words.
    kUnreadable,
    // The file holds no stream of video or sound FFmpeg can read.
    kNoStreams,
    // The picture chosen for the thumbnail, at `seconds`, did not decode.
    kPictureUndecodable,
    // It decoded, but the decoder found it damaged.
    kPictureDamaged,
    // Reading the data, FFmpeg met damage it passed over or mended;
    // `reason` says what in its words.
    kDamaged,
  };
  tKind kind;
  std::string reason;
  double seconds = 0;
};

#endif  // MOVIE_PROPERTIES_H
