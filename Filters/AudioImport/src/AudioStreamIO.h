// CAudioStreamIO: an asset's data stream as the tag library's stream, read
// only. The library reads the tags and properties of every sound format
// through it, so that assets that are no local file (in a store, in a
// message) read alike. Reads past the end give what is left; the stream
// never writes.

#ifndef AUDIO_STREAM_IO_H
#define AUDIO_STREAM_IO_H

#include <taglib/tiostream.h>

#include "IDataStream.h"

class CAudioStreamIO final : public TagLib::IOStream {
 public:
  // REQUIRES: `size` is the stream's size; the stream outlives this.
  CAudioStreamIO(IDataStream* stream, u64 size);

  TagLib::FileName name() const override;
  TagLib::ByteVector readBlock(unsigned long length) override;
  void writeBlock(const TagLib::ByteVector&) override {}
  void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
  void removeBlock(unsigned long, unsigned long) override {}
  bool readOnly() const override { return true; }
  bool isOpen() const override { return true; }
  void seek(long offset, Position from) override;
  long tell() const override;
  long length() override;
  void truncate(long) override {}

 private:
  IDataStream* const m_stream;
  const u64 m_size;
  u64 m_position = 0;
};

#endif  // AUDIO_STREAM_IO_H
