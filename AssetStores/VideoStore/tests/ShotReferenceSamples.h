// Shots of the shot double (VideoShotDouble.h) whose references the tests
// save and the shot reference fuzzer is seeded with: an MPEG shot of
// reference kind -1 with all its lists, movies with and without frame
// times, and a shot ending before it starts.

#ifndef VIDEO_STORE_TESTS_SHOT_REFERENCE_SAMPLES_H
#define VIDEO_STORE_TESTS_SHOT_REFERENCE_SAMPLES_H

#include <cstring>
#include <vector>

#include "VideoShotDouble.h"

namespace shot_reference_samples {

inline tVideoPackage position(unsigned char fill) {
  tVideoPackage entry;
  std::memset(entry.bytes, fill, sizeof entry.bytes);
  return entry;
}

// An MPEG elementary-stream shot of reference kind -1 with index lists,
// packages and positions.
inline void fillMPEGShot(CVideoShotDouble* shot) {
  shot->referenceKind = -1;
  shot->iFrames = {{250, 1000, 10.0}, {262, 2000, 10.5}, {274, 3000, 11.0}};
  shot->sequences = {{250, 990, 10.0}, {274, 2990, 11.0}};
  shot->third = {{251, 1100, 10.04}, {263, 2100, 10.54}};
  shot->packages = {{100, 20}, {300, 40}};
  shot->positions = {position(1), position(2)};
}

struct tSample {
  const char* name;
  void (*fill)(CVideoShotDouble* shot);
};

inline const std::vector<tSample>& samples() {
  static const std::vector<tSample> rows = {
      {"mpeg-kind-minus-1", fillMPEGShot},
      {"movie-without-times",
       [](CVideoShotDouble* shot) {
         shot->fileType = 1;
         shot->hasFrameTimes = false;
       }},
      {"windows-media-with-times",
       [](CVideoShotDouble* shot) {
         shot->fileType = 11;
         shot->frameTimes.assign(251, 40);
       }},
      {"ending-before-start", [](CVideoShotDouble* shot) { shot->frames = {500, 250, 300}; }},
  };
  return rows;
}

}  // namespace shot_reference_samples

#endif  // VIDEO_STORE_TESTS_SHOT_REFERENCE_SAMPLES_H
