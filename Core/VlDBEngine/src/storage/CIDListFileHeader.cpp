// The header of stored record-ID lists and their shared entry operations
// (CIDListFileHeader.h).

#include "storage/CIDListFileHeader.h"

#include <algorithm>
#include <cassert>

#include "ValueHelpers.h"

namespace {

// The entries that one transfer moves at most, so that its byte length
// stays an int.
constexpr unsigned kMaxTransferEntries = 1u << 24;

}  // namespace

// Swapping the bytes twice gives the value back, so the same call serves for reading and for
// writing.
u32 CIDListFileHeader::stored(u32 value) const { return m_swapped ? swap32(value) : value; }

int CIDListFileHeader::read(ILogicalFile* file, bool otherOrder) {
  if (!file) return uerNoError(kdbeErrNoLogicalFile);
  u32 words[2] = {};
  if (comFailed(file->readBytes(reinterpret_cast<unsigned char*>(words), 0, int(kBytes)))) return 0;
  int swapped = 0;
  // The magic decides the byte order: it matches as it stands, or reversed when the caller accepts
  // that, and the count is then swapped in the same way.
  if (words[1] != m_magic) {
    if (!otherOrder || swap32(words[1]) != m_magic) return uerNoError(kdbeErrBadIDListHeader);
    swapped = 1;
  }
  const u32 count = swapped ? swap32(words[0]) : words[0];
  unsigned pages = 0;
  int pageSize = 0;
  if (comFailed(file->getSize(&pages)) || comFailed(file->getPageSize(&pageSize))) return 0;
  // The count must fit the file's pages. With one page of 32768 bytes, 8190 entries end exactly at
  // 32768 and pass, while 8191 are refused. Members are set only after this check.
  if (count > kMaxCount || entryOffset(count) > static_cast<unsigned long long>(pages) * unsigned(pageSize)) {
    return uerNoError(kdbeErrBadIDListHeader);
  }
  m_count = count;
  m_swapped = swapped;
  return 1;
}

int CIDListFileHeader::write(ILogicalFile* file) const {
  if (!file) return uerNoError(kdbeErrNoLogicalFile);
  const u32 words[2] = {stored(m_count), stored(m_magic)};
  return !comFailed(file->writeBytes(reinterpret_cast<const unsigned char*>(words), 0, int(kBytes)));
}

int CIDListFileHeader::readIDs(ILogicalFile* file, int start, int maxCount, int* ids, int* gotCount) const {
  *gotCount = 0;
  if (start < 0) return uerNoError(kdbeErrOutOfRange);
  // Clamping start and maxCount keeps the subtraction from wrapping. With 10 IDs, start 8 and
  // maxCount 5 give 2 IDs; start 12 becomes 10 and gives none, as does a negative maxCount.
  const unsigned first = std::min(unsigned(start), m_count);
  const unsigned wanted = std::min(unsigned(std::max(maxCount, 0)), m_count - first);
  for (unsigned done = 0; done < wanted;) {
    const unsigned n = std::min(wanted - done, kMaxTransferEntries);
    if (comFailed(file->readBytes(reinterpret_cast<unsigned char*>(ids + done), entryOffset(first + done),
                                  int(kEntryBytes * n)))) {
      return 0;
    }
    // Entries are converted in place, piece by piece. After a failure ids may be partly filled,
    // but *gotCount is still 0.
    if (m_swapped) swap32Array(ids + done, int(n));
    done += n;
  }
  *gotCount = int(wanted);
  return 1;
}

int CIDListFileHeader::insertID(ILogicalFile* file, unsigned position, int id) {
  if (m_count >= kMaxCount) return uerNoError(kdbeErrOutOfRange);
  // The tail moves first, since the new entry would otherwise overwrite the one at its position.
  // With 5 entries and position 2, 12 bytes move from offset 16 to 20 and the ID goes to 16. At
  // the end of the list nothing moves.
  if (position < m_count &&
      comFailed(file->copyBytes(entryOffset(position), u64(kEntryBytes) * (m_count - position), kEntryBytes))) {
    return 0;
  }
  const u32 word = stored(u32(id));
  if (comFailed(
          file->writeBytes(reinterpret_cast<const unsigned char*>(&word), entryOffset(position), int(kEntryBytes)))) {
    return 0;
  }
  ++m_count;
  return write(file);
}

int CIDListFileHeader::appendIDs(ILogicalFile* file, const int* ids, unsigned n) {
  assert(!m_swapped);
  // The sum is made in 64 bits, so that a large n cannot wrap round and pass the limit.
  if (m_count + u64(n) > kMaxCount) return uerNoError(kdbeErrOutOfRange);
  for (unsigned done = 0; done < n;) {
    const unsigned k = std::min(n - done, kMaxTransferEntries);
    if (comFailed(file->writeBytes(reinterpret_cast<const unsigned char*>(ids + done), entryOffset(m_count + done),
                                   int(kEntryBytes * k)))) {
      return 0;
    }
    done += k;
  }
  // The count rises only once all pieces are written; entries left by a failed append lie past the
  // count and are not read as IDs.
  m_count += n;
  return write(file);
}

int CIDListFileHeader::removeAt(ILogicalFile* file, unsigned position) {
  // Removing the last entry moves nothing. With 5 entries and position 1, the 12 bytes at offset
  // 16 move down to 12. The logical file keeps its size; only the count shrinks.
  if (position + 1 < m_count &&
      comFailed(file->copyBytes(entryOffset(position + 1), u64(kEntryBytes) * (m_count - position - 1),
                                -static_cast<long long>(kEntryBytes)))) {
    return 0;
  }
  --m_count;
  return write(file);
}
