// The asset's data stream as the tag library's (AudioStreamIO.h).

#include "AudioStreamIO.h"

#include <algorithm>
#include <limits>

namespace {

// The most one read gives: the library reads a tag's picture whole by the
// length the file declares, and no tag of a sound file is larger.
constexpr u64 kMaxBlock = u64(1) << 28;

}  // namespace

CAudioStreamIO::CAudioStreamIO(IDataStream* stream, u64 size)
    : m_stream(stream), m_size(std::min<u64>(size, std::numeric_limits<long>::max())) {}

TagLib::FileName CAudioStreamIO::name() const { return ""; }

TagLib::ByteVector CAudioStreamIO::readBlock(unsigned long length) {
  // A length from the file's bytes sizes nothing beyond what is left.
  const u64 count = m_position < m_size ? std::min<u64>({u64(length), m_size - m_position, kMaxBlock}) : 0;
  if (count == 0 || m_stream->setPos(m_position) != kcomSuccess) return TagLib::ByteVector();
  TagLib::ByteVector block(static_cast<unsigned int>(count));
  if (m_stream->read(block.data(), count) != kcomSuccess) return TagLib::ByteVector();
  m_position += count;
  return block;
}

void CAudioStreamIO::seek(long offset, Position from) {
  const int64 base = from == Beginning ? 0 : from == Current ? int64(m_position) : int64(m_size);
  const int64 target = base + offset;
  m_position = target < 0 ? 0 : u64(target);
}

long CAudioStreamIO::tell() const { return long(m_position); }

long CAudioStreamIO::length() { return long(m_size); }
