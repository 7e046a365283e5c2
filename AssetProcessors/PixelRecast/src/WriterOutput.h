// What the GIF, BMP, PCX, Scitex CT and PDF writers share: their output
// stream, whose first failure is recorded once as the writer's error, and
// the refusal of a pixmap those formats cannot hold.

#ifndef PIXELRECAST_WRITER_OUTPUT_H
#define PIXELRECAST_WRITER_OUTPUT_H

#include <string>

#include "OrvanTypes.h"

class IDataStream;

// Records error 51012 with `cause` unless an error (the stream's or the
// pixmap's own) is already pending. Always 0, the writers' failure.
int writerFailed(const char* cause);

class CWriterOutput {
 public:
  explicit CWriterOutput(IDataStream* stream) : m_stream(stream) {}

  // Each 1, or 0 with the error recorded (writerFailed).
  int write(const void* bytes, u64 count);
  int write(const std::string& bytes) { return write(bytes.data(), bytes.size()); }
  int setPos(u64 position);
  // The position and size set to 0: the stream holds this file alone.
  int empty();
  int flush();
  // The stream's size, or 0 with the error recorded.
  int size(u64* bytes);

 private:
  IDataStream* m_stream;
};

// Multi-byte fields of GIF, BMP and PCX, little-endian, appended.
void appendLE16(std::string* bytes, u32 value);
void appendLE32(std::string* bytes, u32 value);

#endif  // PIXELRECAST_WRITER_OUTPUT_H
