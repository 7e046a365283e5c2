// The writers' output (WriterOutput.h).

#include "WriterOutput.h"

#include "IDataStream.h"
#include "Parameters.h"
#include "uerErrors.h"

// Turns stream results of 0 into the writers' 1, and other results into 0 with an error left
// pending. An error already pending is kept, so the first cause survives later failures. The
// append functions build little-endian fields in a string, which write can then send out.
int writerFailed(const char* cause) {
  unsigned pending = 0;
  uerGetError(&pending);
  if (!pending) {
    CXString text(cause);
    uerNoErrorParam(kPixelRecastParameterError, &text);
  }
  return 0;
}

int CWriterOutput::write(const void* bytes, u64 count) {
  return m_stream->write(bytes, count) == 0 ? 1 : writerFailed("output stream write failed");
}

int CWriterOutput::setPos(u64 position) {
  return m_stream->setPos(position) == 0 ? 1 : writerFailed("output stream position failed");
}

// The size is changed only after the seek to 0 has succeeded.
int CWriterOutput::empty() {
  return m_stream->setPos(0) == 0 && m_stream->setSize(0) == 0 ? 1 : writerFailed("output stream size failed");
}

int CWriterOutput::flush() { return m_stream->flush() == 0 ? 1 : writerFailed("output stream flush failed"); }

int CWriterOutput::size(u64* bytes) {
  return m_stream->getSize(bytes) == 0 ? 1 : writerFailed("output stream size failed");
}

void appendLE16(std::string* bytes, u32 value) {
  bytes->push_back(char(value & 0xFF));
  bytes->push_back(char((value >> 8) & 0xFF));
}

// Low half first: 0x12345678 is appended as 78 56 34 12.
void appendLE32(std::string* bytes, u32 value) {
  appendLE16(bytes, value & 0xFFFF);
  appendLE16(bytes, value >> 16);
}
