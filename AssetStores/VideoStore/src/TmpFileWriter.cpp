// The blocked, hashing writer of temporary files (TmpFileWriter.h).

#include "TmpFileWriter.h"

#include <algorithm>
#include <cstring>

#include "TmpFileHandling.h"

// Collects written bytes in one 64 KiB buffer, hands each full block to the stream, and hashes the
// bytes on arrival, before they are buffered. initialize has to supply a stream before write or
// flush can succeed. A flush of buffered bytes also restarts the accumulators, so getHashValues
// must be called before it.
CTmpFileWriter::CTmpFileWriter() : m_buffer(new u8[kBlockSize]) { resetAccumulators(); }

void CTmpFileWriter::resetAccumulators() {
  for (tAccumulator& accumulator : m_accumulators) accumulator = {CTmpFileHandling::kHashStart, 0};
}

bool CTmpFileWriter::initialize(IDataStream* stream) {
  m_stream = stream;
  m_filled = 0;
  return stream != nullptr;
}

// The buffer counts as empty even after a failed write, so that block is not kept for another try.
bool CTmpFileWriter::writeBuffer() {
  const bool written = m_stream->write(m_buffer.get(), m_filled) == kcomSuccess;
  m_filled = 0;
  return written;
}

bool CTmpFileWriter::write(const u8* bytes, u64 count, bool first, bool second) {
  if (!m_stream || !bytes) return false;
  if (count == 0) return true;
  const bool wanted[2] = {first, second};
  for (unsigned i = 0; i < 2; ++i) {
    if (!wanted[i]) continue;
    if (!CTmpFileHandling::hash(bytes, count, &m_accumulators[i].hash)) return false;
    m_accumulators[i].count += count;
  }
  while (count != 0) {
    // Takes only what still fits: with 65,000 bytes buffered and 1,000 given, 536 complete the
    // block and the other 464 start the next one.
    const u32 taken = u32(std::min<u64>(count, kBlockSize - m_filled));
    std::memcpy(m_buffer.get() + m_filled, bytes, taken);
    m_filled += taken;
    bytes += taken;
    count -= taken;
    if (m_filled == kBlockSize && !writeBuffer()) return false;
  }
  return true;
}

bool CTmpFileWriter::flush() {
  if (!m_stream) return false;
  if (m_filled == 0) return true;
  const bool written = writeBuffer();
  resetAccumulators();
  return written;
}

bool CTmpFileWriter::getHashValues(u32* hash, u64* count, bool first) const {
  if (!hash || !count) return false;
  const tAccumulator& accumulator = m_accumulators[first ? 0 : 1];
  *hash = accumulator.hash;
  *count = accumulator.count;
  return true;
}
