// The volume's free space as last asked (VolumeSpaceAnswer.h).

#include "tables/VolumeSpaceAnswer.h"

namespace {

constexpr double kLifetime = 1.0;
constexpr unsigned long long kMaxGrowth = 4ull << 20;

}  // namespace

bool CVolumeSpaceAnswer::covers(unsigned long long needed, unsigned long long fileSize, double now) const {
  if (!m_known || now < m_askedAt || now - m_askedAt >= kLifetime || fileSize < m_fileSize) return false;
  const unsigned long long grown = fileSize - m_fileSize;
  // The order matters: grown <= m_free comes before the unsigned subtraction, which would
  // otherwise wrap to a huge value. With 10 MiB free and 3 MiB grown, up to 7 MiB is covered; at 4
  // MiB grown, nothing is.
  return grown < kMaxGrowth && grown <= m_free && m_free - grown >= needed;
}

void CVolumeSpaceAnswer::remember(unsigned long long freeBytes, unsigned long long fileSize, double now) {
  m_known = true;
  m_free = freeBytes;
  m_fileSize = fileSize;
  m_askedAt = now;
}
