// The walk over the marker segments of JPEG data that the marker functions
// (jpegMarkers.h) and the transforms share. The rules of the walk are those
// of jpegMarkers.h. Not exported.

#ifndef JPEG_SEGMENTS_H
#define JPEG_SEGMENTS_H

#include "OrvanTypes.h"

// One segment: offsets into the data.
struct tjpegSegment {
  u8 marker;
  u32 start;    // of its 0xFF
  u32 payload;  // of the bytes behind the marker and its length field
  u32 end;      // right behind it
};

class CJPEGSegmentScanner {
 public:
  enum tStep { kSegment, kEnd, kMalformed };

  // Walks `size` bytes at `data` from right behind start-of-image.
  CJPEGSegmentScanner(const u8* data, u32 size) : data_(data), size_(size), position_(2) {}

  // Whether the data begin with start-of-image.
  bool startsWithImage() const { return size_ >= 2 && data_[0] == 0xFF && data_[1] == 0xD8; }
  // Continues the walk at `offset`, which must be where a segment starts.
  void seek(u32 offset) { position_ = offset; }

  // The next segment; kEnd at start-of-scan or end-of-image.
  tStep next(tjpegSegment* segment);
  // The next segment of `marker` whose payload begins with the signature
  // (any, when signatureLength is 0).
  tStep find(u8 marker, const void* signature, u32 signatureLength, tjpegSegment* segment);
  // Walks on to start-of-scan or end-of-image: true when it gets there.
  bool reachesEnd();

 private:
  const u8* data_;
  u32 size_;
  u32 position_;
};

#endif  // JPEG_SEGMENTS_H
