// One transaction of the redo journal and its redo file
// (CPagedFileTransaction.h). Relies on the file reference and file stream
// of OrvanComponents (IFileRef.h, IDataStream.h); every byte read from a
// redo file is checked before it is used.

#include "storage/CPagedFileTransaction.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "CByteReader.h"
#include "CCthLockGuard.h"
#include "CXString.h"
#include "common/VlDBEngineErrors.h"
#include "ofiFiles.h"
#include "ommMemory.h"
#include "storage/RedoRanges.h"
#include "uerErrors.h"
#include "ummBytes.h"

namespace {

typedef CCthLockGuard<CCommonSimpleLock> tGuard;

bool succeeded(tResultCode result) { return !comFailed(result); }

}  // namespace

CPagedFileTransaction::~CPagedFileTransaction() {
  // Only a file this transaction emptied itself goes; a committed one, one
  // that was loaded but never reset, or one that could not even be opened,
  // stays as it is.
  if (!m_stream || m_id != 0 || !m_ours) return;
  m_stream = nullptr;
  CuerSilentScope silent;
  m_file->deleteFile();
}

int CPagedFileTransaction::redoFileOf(IFileRef* baseFile, int n, IFileRef** redo) {
  CXString name;
  if (!succeeded(baseFile->getDirectory(redo)) || !succeeded(baseFile->getFileName(&name))) return 0;
  name += CXString(".");
  name += CXString(n);
  name += CXString(".redo");
  return succeeded((*redo)->appendFileOrFolder(&name));
}

int CPagedFileTransaction::initialize(IFileRef* baseFile, int n, unsigned pageSize, int* created) {
  assert(pageSize > 0 && !m_file);
  *created = 0;
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  m_pageSize = pageSize;
  int exists = 0;
  if (!redoFileOf(baseFile, n, &m_file) || !succeeded(m_file->fileExists(&exists))) return 0;
  if (exists) return succeeded(m_file->openFile(kFileAccessOwnReadWrite, &m_stream)) && load();
  if (!succeeded(m_file->createFile())) return 0;
  m_ours = 1;
  *created = 1;
  if (!succeeded(m_file->openFile(kFileAccessOwnReadWrite, &m_stream))) return 0;
  // Left empty, which reads as holding no transaction, and not forced: in
  // every state a crash leaves before the first commit's ID is written
  // (missing, empty, with entries) it holds none. It gets its reset length
  // at its first reset, so that a journal that never uses it neither
  // reserves nor frees its space.
  m_resetOnDisk = 1;
  return 1;
}

int CPagedFileTransaction::syncFolder() {
  CXString path;
  return succeeded(m_file->getNativePath(&path)) && ofiSyncFolderOf(path);
}

int CPagedFileTransaction::load() {
  // A file that cannot be read holds no committed transaction: it loads as
  // empty, unreported, and is reset with the other empty ones.
  CuerSilentScope silent;
  if (!readEntries()) forgetEntries();
  return 1;
}

void CPagedFileTransaction::forgetEntries() {
  m_id = 0;
  m_sizeFlag = 0;
  m_resultingSize = 0;
  m_count = 0;
  m_records.clear();
  m_pageRecords.clear();
  // Whatever the file held, what is written to it next is in the sealed
  // ranges form.
  m_rangesForm = 1;
  m_sealed = 1;
  m_end = kSealedHeaderLength;
  m_checksum = CRedoChecksum();
  m_malformed = 0;
  m_unwritten.clear();
  releaseLargeBuffer();
}

void CPagedFileTransaction::releaseLargeBuffer() {
  if (m_unwritten.capacity() > kKeptBuffer) std::vector<u8>().swap(m_unwritten);
}

bool CPagedFileTransaction::readEntries() {
  u64 length = 0;
  u8 header[kHeaderLength];
  if (!succeeded(m_stream->getSize(&length)) || length < kHeaderLength || !readAt(0, header, kHeaderLength)) {
    return false;
  }
  m_records.clear();
  m_pageRecords.clear();
  // The transaction ID, then the mark of the form.
  CByteReader fields(header, kHeaderLength);
  const auto id = (long long)fields.readBE64();
  const u32 mark = fields.readBE32();
  const bool read = mark == kSealedMark  ? readRangesRecords(length, kSealedHeaderLength)
                    : mark == kRangesMark ? readRangesRecords(length, kRangesHeaderLength)
                                          : readWholePageEntries(header, length);
  if (!read) return false;
  if (id != 0 && m_sealed && !sealHolds(header)) {
    m_tornID = id;
    return false;
  }
  m_id = id;
  return true;
}

bool CPagedFileTransaction::sealHolds(const u8* header) {
  u8 sealed[kSealedHeaderLength];
  std::memcpy(sealed, header, kHeaderLength);
  if (!readAt(kHeaderLength, sealed + kHeaderLength, kSealedHeaderLength - kHeaderLength)) return false;
  CRedoChecksum sum;
  constexpr u64 kChunk = 1 << 16;
  m_scratch.resize(kChunk);
  for (u64 at = kSealedHeaderLength; at < m_end;) {
    const u64 count = std::min(kChunk, m_end - at);
    if (!readAt(at, m_scratch.data(), count)) return false;
    sum.add(m_scratch.data(), count);
    at += count;
  }
  sum.add(sealed, kRangesHeaderLength);
  CByteReader seal(sealed, kSealedHeaderLength);
  seal.skip(kRangesHeaderLength);
  return sum.value() == seal.readBE64();
}

bool CPagedFileTransaction::readWholePageEntries(const u8* header, u64 length) {
  // ID, size flag, resulting size and the count of entries.
  CByteReader fields(header, kHeaderLength);
  fields.skip(8);
  const u32 sizeFlag = fields.readBE32();
  const u32 resultingSize = fields.readBE32();
  const unsigned count = fields.readBE32();
  if (count > (length - kHeaderLength) / (u64(m_pageSize) + 4)) return false;
  for (unsigned slot = 0; slot < count; ++slot) {
    u8 number[4];
    if (!readAt(entryOffset(slot), number, sizeof number)) return false;
    m_pageRecords[CByteReader(number, sizeof number).readBE32()].push_back(slot);
    m_records.push_back({entryOffset(slot) + 4, m_pageSize, kWholePage});
  }
  m_rangesForm = 0;
  m_sealed = 0;
  m_sizeFlag = sizeFlag != 0 ? 1 : 0;
  m_resultingSize = resultingSize;
  m_count = count;
  return true;
}

bool CPagedFileTransaction::readRangesRecords(u64 length, u64 first) {
  constexpr u64 kRecordHeader = 12;
  u8 header[12];
  if (length < first || !readAt(kHeaderLength, header, sizeof header)) return false;
  // Size flag, resulting size and the count of records.
  CByteReader fields(header, sizeof header);
  const u32 sizeFlag = fields.readBE32();
  const u32 resultingSize = fields.readBE32();
  const unsigned count = fields.readBE32();
  if (count > (length - first) / kRecordHeader) return false;
  u64 at = first;
  for (unsigned i = 0; i < count; ++i) {
    u8 bytes[kRecordHeader];
    if (length - at < kRecordHeader || !readAt(at, bytes, sizeof bytes)) return false;
    // Page, kind and length.
    CByteReader recordFields(bytes, sizeof bytes);
    const u32 page = recordFields.readBE32();
    const u32 kind = recordFields.readBE32();
    tRecord record = {at + kRecordHeader, recordFields.readBE32(), kind};
    if (record.length > length - record.body) return false;
    const bool known = (record.kind == kWholePage && record.length == m_pageSize) ||
                       (record.kind == kAddedPage && record.length == 0) ||
                       (record.kind == kChangedRanges && readRangesBody(&record));
    if (!known) m_malformed = 1;
    m_pageRecords[page].push_back(unsigned(m_records.size()));
    m_records.push_back(record);
    at = record.body + record.length;
  }
  m_rangesForm = 1;
  m_sealed = first == kSealedHeaderLength ? 1 : 0;
  m_end = at;
  m_sizeFlag = sizeFlag != 0 ? 1 : 0;
  m_resultingSize = resultingSize;
  m_count = count;
  return true;
}

bool CPagedFileTransaction::readRangesBody(tRecord* record) {
  m_scratch.resize(record->length);
  if (!readAt(record->body, m_scratch.data(), record->length) ||
      !applyChangedRanges(m_scratch.data(), record->length, nullptr, m_pageSize)) {
    return false;
  }
  record->pieces = changedPieces(m_scratch.data(), record->length, m_pageSize);
  return true;
}

int CPagedFileTransaction::writePage(unsigned page, const void* data, const void* prior) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  assert(m_rangesForm);
  if (!data) return appendRecord(page, kAddedPage, nullptr, 0);
  if (!prior) return appendRecord(page, kWholePage, data, m_pageSize);
  return appendChangedRanges(page, static_cast<const u8*>(prior), static_cast<const u8*>(data));
}

namespace {

constexpr size_t kRecordHeader = 12;

void writeRecordHeader(u8* header, unsigned page, u32 kind, u32 length) {
  ummWriteBE32(header, page);
  ummWriteBE32(header + 4, kind);
  ummWriteBE32(header + 8, length);
}

}  // namespace

size_t CPagedFileTransaction::beginRecord(size_t mostBody) {
  if (m_unwritten.empty()) m_unwrittenFrom = m_end;
  reserveUnwritten(kRecordHeader + mostBody, kRecordHeader);
  const size_t start = m_unwritten.size();
  m_unwritten.resize(start + kRecordHeader);
  return start;
}

int CPagedFileTransaction::appendRecord(unsigned page, u32 kind, const void* body, u32 length) {
  const size_t start = beginRecord(length);
  writeRecordHeader(&m_unwritten[start], page, kind, length);
  const u8* const bytes = static_cast<const u8*>(body);
  if (length > 0) m_unwritten.insert(m_unwritten.end(), bytes, bytes + length);
  return recordAppended(page, kind, start, length);
}

int CPagedFileTransaction::appendChangedRanges(unsigned page, const u8* prior, const u8* data) {
  const size_t start = beginRecord(m_pageSize);
  encodeChangedRanges(prior, data, m_pageSize, &m_unwritten);
  const size_t length = m_unwritten.size() - start - kRecordHeader;
  if (length >= m_pageSize) {
    // The ranges would take more than the page.
    m_unwritten.resize(start);
    return appendRecord(page, kWholePage, data, m_pageSize);
  }
  writeRecordHeader(&m_unwritten[start], page, kChangedRanges, u32(length));
  return recordAppended(page, kChangedRanges, start, u32(length));
}

int CPagedFileTransaction::recordAppended(unsigned page, u32 kind, size_t start, u32 length) {
  m_checksum.add(&m_unwritten[start], kRecordHeader + length);
  m_pageRecords[page].push_back(unsigned(m_records.size()));
  m_records.push_back(
      {m_end + kRecordHeader, length, kind, recordPieces(kind, &m_unwritten[start + kRecordHeader], length)});
  m_end += kRecordHeader + length;
  ++m_count;
  return m_unwritten.size() < kUnwrittenLimit || writeUnwritten();
}

unsigned CPagedFileTransaction::recordPieces(u32 kind, const u8* body, u32 length) const {
  return kind == kChangedRanges ? changedPieces(body, length, m_pageSize) : (1u << kPagePieces) - 1;
}

void CPagedFileTransaction::reserveUnwritten(size_t more, size_t recordHeader) {
  const size_t needed = m_unwritten.size() + more;
  // A buffer past the kept size takes at once the most it will hold (the
  // records up to the limit and one more whole page), not doublings that
  // copy it and take fresh memory from the system at each step.
  if (needed > kKeptBuffer && needed > m_unwritten.capacity()) {
    m_unwritten.reserve(std::max(needed, kUnwrittenLimit + recordHeader + m_pageSize));
  }
}

int CPagedFileTransaction::writeHeldRecords() {
  return m_unwritten.empty() || writeAt(m_unwrittenFrom, m_unwritten.data(), m_unwritten.size());
}

int CPagedFileTransaction::writeUnwritten() {
  if (!writeHeldRecords()) return 0;
  m_unwritten.clear();
  return 1;
}

const std::vector<unsigned>* CPagedFileTransaction::recordsOf(unsigned page) const {
  const auto found = m_pageRecords.find(page);
  return found == m_pageRecords.end() ? nullptr : &found->second;
}

int CPagedFileTransaction::setsWholePage(unsigned page) {
  int whole = 0;
  pageRecords(page, &whole);
  return whole;
}

int CPagedFileTransaction::leavesPageAdded(unsigned page) {
  tGuard guard(m_lock);
  const std::vector<unsigned>* const records = guard.locked() ? recordsOf(page) : nullptr;
  return records && !records->empty() && m_records[records->back()].kind == kAddedPage;
}

int CPagedFileTransaction::applyPage(unsigned page, void* data) {
  int whole = 0;
  const std::vector<unsigned>* const records = pageRecords(page, &whole);
  return !records || applyRecords(*records, 0, m_pageSize, data);
}

const std::vector<unsigned>* CPagedFileTransaction::pageRecords(unsigned page, int* wholePage) {
  *wholePage = 0;
  tGuard guard(m_lock);
  const std::vector<unsigned>* const records = recordsOf(page);
  if (!records) return nullptr;
  for (const unsigned i : *records) {
    if (m_records[i].kind != kChangedRanges) *wholePage = 1;
  }
  return records;
}

int CPagedFileTransaction::applyRecords(const std::vector<unsigned>& records, unsigned offset, unsigned count,
                                        void* data) {
  assert(offset <= m_pageSize && count <= m_pageSize - offset);
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  u8* const bytes = static_cast<u8*>(data);
  if (offset == 0 && count == m_pageSize) {
    for (const unsigned i : records) {
      if (!applyRecord(m_records[i], bytes)) return 0;
    }
    return 1;
  }
  const unsigned part = piecesOf(offset, count, m_pageSize);
  for (const unsigned i : records) {
    const tRecord& record = m_records[i];
    if ((record.pieces & part) && !applyRecordPart(record, offset, count, bytes)) return 0;
  }
  return 1;
}

int CPagedFileTransaction::applyRecordPart(const tRecord& record, unsigned offset, unsigned count, u8* data) {
  switch (record.kind) {
    case kWholePage:
      return readAt(record.body + offset, data, count);
    case kAddedPage:
      std::memset(data, 0, count);
      return 1;
    default: {
      m_scratch.resize(record.length);
      if (!readAt(record.body, m_scratch.data(), record.length)) return 0;
      const unsigned end = offset + count;
      const auto copyInside = [&](unsigned at, const u8* bytes, unsigned length) {
        const unsigned from = std::max(at, offset), to = std::min(at + length, end);
        if (from < to) std::memcpy(data + (from - offset), bytes + (from - at), to - from);
        return 1;
      };
      // Checked when it was loaded, or made so.
      return ::visitChangedRanges(m_scratch.data(), record.length, m_pageSize, copyInside) ? 1
                                                                                          : uerNoError(kdbeErrPastEnd);
    }
  }
}

int CPagedFileTransaction::visitChangedRanges(unsigned page, const tRangeVisitor& visit) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  const std::vector<unsigned>* const records = recordsOf(page);
  if (!records) return 1;
  for (const unsigned i : *records) {
    const tRecord& record = m_records[i];
    assert(record.kind == kChangedRanges);
    m_scratch.resize(record.length);
    if (!readAt(record.body, m_scratch.data(), record.length)) return 0;
    // Checked when it was loaded, or made so; a failed visit has raised
    // its error.
    int visited = 1;
    const auto visitOne = [&](unsigned offset, const u8* bytes, unsigned count) {
      return visited = visit(offset, bytes, count);
    };
    if (!::visitChangedRanges(m_scratch.data(), record.length, m_pageSize, visitOne)) {
      return visited ? uerNoError(kdbeErrPastEnd) : 0;
    }
  }
  return 1;
}

int CPagedFileTransaction::applyRecord(const tRecord& record, u8* data) {
  switch (record.kind) {
    case kWholePage:
      return readAt(record.body, data, m_pageSize);
    case kAddedPage:
      std::memset(data, 0, m_pageSize);
      return 1;
    default:
      m_scratch.resize(record.length);
      if (!readAt(record.body, m_scratch.data(), record.length)) return 0;
      // Checked when it was loaded, or made so.
      return applyChangedRanges(m_scratch.data(), record.length, data, m_pageSize) ? 1 : uerNoError(kdbeErrPastEnd);
  }
}

int CPagedFileTransaction::flush() {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  assert(m_id != 0 && m_sealed);
  // One sync: the checksum tells a crash that left part of this on disk
  // from a whole commit, so the ID need not wait for the records.
  if (writeHeldRecords() && writeSealedHeader() && succeeded(m_stream->flush())) {
    if (m_unwritten.size() > kKeptBuffer) m_unwritten.clear();
    releaseLargeBuffer();
    return 1;
  }
  CuerSilentScope silent;
  writeID(0);
  m_stream->flush();
  return 0;
}

int CPagedFileTransaction::reset() {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  m_tornID = 0;
  if (!m_resetOnDisk) return resetLocked();
  // The file is as a reset leaves it, and forced to disk: writing the same
  // bytes and forcing them again would change nothing a crash could find.
  forgetEntries();
  return 1;
}

int CPagedFileTransaction::resetLocked() {
  // The file first: a transaction that cannot be reset keeps its entries,
  // so that its pages stay readable until a later reset succeeds.
  const u8 zeros[kHeaderLength] = {};
  if (!writeAt(0, zeros, sizeof zeros) || !succeeded(m_stream->setSize(kResetLength)) ||
      !succeeded(m_stream->flush())) {
    return 0;
  }
  forgetEntries();
  m_ours = 1;
  m_resetOnDisk = 1;
  return 1;
}

int CPagedFileTransaction::writeID(long long id) {
  u8 bytes[8];
  ummWriteBE64(bytes, u64(id));
  return writeAt(0, bytes, sizeof bytes);
}

void CPagedFileTransaction::encodeHeader(u8* bytes) const {
  ummWriteBE64(bytes, u64(m_id));
  ummWriteBE32(bytes + 8, kSealedMark);
  // Where the whole-page form keeps its resulting size and entry count.
  ummWriteBE32(bytes + 12, 0);
  ummWriteBE32(bytes + 16, 0);
  ummWriteBE32(bytes + 20, u32(m_sizeFlag));
  ummWriteBE32(bytes + 24, m_resultingSize);
  ummWriteBE32(bytes + 28, m_count);
}

int CPagedFileTransaction::writeSealedHeader() {
  u8 bytes[kSealedHeaderLength];
  encodeHeader(bytes);
  CRedoChecksum sum = m_checksum;
  sum.add(bytes, kRangesHeaderLength);
  ummWriteBE64(bytes + kRangesHeaderLength, sum.value());
  return writeAt(0, bytes, sizeof bytes);
}

int CPagedFileTransaction::writeAt(u64 offset, const void* data, u64 count) {
  m_resetOnDisk = 0;
  return succeeded(m_stream->setPos(offset)) && succeeded(m_stream->write(data, count));
}

int CPagedFileTransaction::readAt(u64 offset, void* data, u64 count) {
  // The bytes before the unwritten records come from the file, the rest
  // from the records in memory.
  const u64 fromFile = m_unwritten.empty() || offset + count <= m_unwrittenFrom ? count
                       : offset < m_unwrittenFrom                               ? m_unwrittenFrom - offset
                                                                                : 0;
  if (fromFile > 0 && !(succeeded(m_stream->setPos(offset)) && succeeded(m_stream->read(data, fromFile)))) return 0;
  if (fromFile == count) return 1;
  const u64 at = offset + fromFile - m_unwrittenFrom, rest = count - fromFile;
  if (at > m_unwritten.size() || rest > m_unwritten.size() - at) return uerNoError(kdbeErrPastEnd);
  std::memcpy(static_cast<u8*>(data) + fromFile, m_unwritten.data() + at, rest);
  return 1;
}

long long CPagedFileTransaction::getTransactionID() {
  tGuard guard(m_lock);
  return m_id;
}

void CPagedFileTransaction::setTransactionID(long long id) {
  tGuard guard(m_lock);
  m_id = id;
}

long long CPagedFileTransaction::getTornID() {
  tGuard guard(m_lock);
  return m_tornID;
}

int CPagedFileTransaction::getPageNumbers(unsigned* pages, unsigned* count) {
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (!pages) {
    *count = unsigned(m_pageRecords.size());
    return 1;
  }
  unsigned written = 0;
  for (auto it = m_pageRecords.begin(); it != m_pageRecords.end() && written < *count; ++it) {
    pages[written++] = it->first;
  }
  *count = written;
  return 1;
}

int CPagedFileTransaction::isWellFormed() {
  tGuard guard(m_lock);
  if (m_rangesForm) return m_malformed ? 0 : 1;
  return m_pageRecords.size() == m_count ? 1 : 0;
}

void CPagedFileTransaction::setResultingBaseFileSize(unsigned pages) {
  tGuard guard(m_lock);
  m_sizeFlag = 1;
  m_resultingSize = pages;
}

void CPagedFileTransaction::getResultingBaseFileSize(int* flag, unsigned* pages) {
  tGuard guard(m_lock);
  *flag = m_sizeFlag;
  *pages = m_resultingSize;
}

int CPagedFileTransaction::getFileName(CXString* name) { return succeeded(m_file->getFileName(name)); }

CTransactionPages::~CTransactionPages() {
  if (m_pages) ommDisposePtr(m_pages);
}

int CTransactionPages::load(CPagedFileTransaction* t) {
  if (!t->getPageNumbers(nullptr, &m_count)) return 0;
  if (m_count == 0) return 1;
  void* block = nullptr;
  if (!ommNewPtr(m_count * unsigned(sizeof(unsigned)), &block)) return 0;
  m_pages = static_cast<unsigned*>(block);
  return t->getPageNumbers(m_pages, &m_count);
}
