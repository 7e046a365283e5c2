// The CAD readers' stream access (CadReader.h): ranges read into memory,
// window searches in pieces of kSearchPiece bytes that overlap by a window
// less one byte, and sub-streams of the components factory.

#include "CadReader.h"

#include <algorithm>

#include "StreamBytes.h"
#include "comsComponentsFactory.h"

namespace {

constexpr u64 kSearchPiece = 65536;

}  // namespace

int CCadReader::initialize(IAssetAccess* asset) {
  m_stream = nullptr;
  m_size = 0;
  if (!asset || asset->getDataStream(0, &m_stream) != kcomSuccess || !m_stream ||
      m_stream->getSize(&m_size) != kcomSuccess || !recognise()) {
    m_stream = nullptr;
    m_size = 0;
    return 0;
  }
  return 1;
}

bool CCadReader::readAt(u64 offset, u64 count, std::string* out) const {
  return m_stream && readStreamRange(m_stream, m_size, offset, count, out);
}

bool CCadReader::readUpTo(u64 offset, u64 count, std::string* out) const {
  if (offset > m_size) return false;
  return readAt(offset, std::min(count, m_size - offset), out);
}

bool CCadReader::find(u64 from, u64 to, u32 window, const std::function<bool(const u8*)>& match,
                      u64* found) const {
  to = std::min(to, m_size);
  std::string piece;
  while (from < to && u64(window) <= m_size - from) {
    const u64 starts = std::min(kSearchPiece, to - from);
    if (!readUpTo(from, starts + window - 1, &piece)) return false;
    const u8* bytes = reinterpret_cast<const u8*>(piece.data());
    for (u64 at = 0; at < starts && at + window <= piece.size(); ++at) {
      if (match(bytes + at)) {
        *found = from + at;
        return true;
      }
    }
    from += starts;
  }
  return false;
}

int CCadReader::subStream(u64 offset, u64 length, IDataStream** out) const {
  *out = nullptr;
  if (!m_stream || offset > m_size || length > m_size - offset) return 0;
  return createSubStreamInstance(m_stream, offset, length, out) == kcomSuccess && *out;
}
