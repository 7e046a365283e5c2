// Writing an archive back without its deleted entries, appending entries
// behind the last one, and the central directory and end records both
// write (ZipUtils.h). Relies on the components factory for windows,
// temporary files and their streams.

#include <algorithm>
#include <cstring>
#include <vector>

#include "CByteReader.h"
#include "IFileRef.h"
#include "ZipUtils.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"
#include "ummBytes.h"

namespace {

constexpr u32 k32BitLimit = 0xFFFFFFFFu;
constexpr u64 kCopyBlockSize = 0x10000;
constexpr int kOutOfMemory = 1000;

int readAt(IDataStream* stream, u64 position, void* buffer, u64 count) {
  return !comFailed(stream->setPos(position)) && !comFailed(stream->read(buffer, count));
}

int writeBytes(IDataStream* dst, const void* bytes, u64 count) { return !comFailed(dst->write(bytes, count)); }

int writeCentralHeader(tZipEntry& entry, IDataStream* dst) {
  CZip64ExtraFieldBlock zip64;
  zip64.buildZip64ExtraFieldBlock(entry.uncompressedSize, entry.compressedSize, entry.localHeaderOffset, 0);
  std::vector<u8> extra;
  const char* comment = entry.comment.getCharBuf();
  const u64 commentLength = std::strlen(comment);
  if (!buildExtraFieldHandle(entry.extraField, zip64, &extra) || entry.name.size() > 0xFFFF || commentLength > 0xFFFF) {
    return 0;
  }
  u8 header[kzipCentralHeaderSize];
  std::memcpy(header, entry.centralHeader, sizeof header);
  if (zip64.getSize()) {
    if (entry.compressedSize > k32BitLimit) ummWriteLE32(header + 20, k32BitLimit);
    if (entry.uncompressedSize > k32BitLimit) ummWriteLE32(header + 24, k32BitLimit);
    if (entry.localHeaderOffset > k32BitLimit) ummWriteLE32(header + 42, k32BitLimit);
    ummWriteLE16(header + 6, 45);
  }
  ummWriteLE16(header + 28, u16(entry.name.size()));
  ummWriteLE16(header + 30, u16(extra.size()));
  ummWriteLE16(header + 32, u16(commentLength));
  return writeBytes(dst, header, sizeof header) && writeBytes(dst, entry.name.data(), entry.name.size()) &&
         writeBytes(dst, extra.data(), extra.size()) && writeBytes(dst, comment, commentLength);
}

}  // namespace

int CZipEntryList::copyStream(IDataStream* src, IDataStream* dst) {
  u64 size = 0;
  u64 at = 0;
  if (comFailed(src->getSize(&size)) || comFailed(dst->getPos(&at))) return 0;
  if (size == 0) return 1;
  std::vector<u8> buffer;
  try {
    buffer.resize(std::min(size, kCopyBlockSize));
  } catch (const std::bad_alloc&) {
    return uerNoError(kOutOfMemory);
  }
  for (u64 done = 0; done < size;) {
    const u64 block = std::min<u64>(buffer.size(), size - done);
    if (!readAt(src, done, buffer.data(), block) || comFailed(dst->setPos(at + done)) ||
        !writeBytes(dst, buffer.data(), block)) {
      return 0;
    }
    done += block;
  }
  return !comFailed(dst->flush());
}

int CZipEntryList::writeCentralDirectoryStructure(IDataStream* dst, u64* written) {
  // Completing reads the archive stream, which may be the destination
  // itself (when appending): every entry is completed before the first
  // header is written at the position the caller gave.
  u64 start = 0;
  if (comFailed(dst->getPos(&start))) return 0;
  std::vector<tZipEntry*> listed;
  for (const std::unique_ptr<tZipEntry>& entry : m_entries) {
    if (!entry->deleted && completeEntry(m_stream, entry.get())) listed.push_back(entry.get());
  }
  if (comFailed(dst->setPos(start))) return 0;
  u64 count = 0;
  for (tZipEntry* entry : listed) {
    if (!writeCentralHeader(*entry, dst)) return 0;
    ++count;
  }
  if (written) *written = count;
  return 1;
}

int CZipEntryList::writeEndOfCentralDirectoryStructure(u64 cdStart, u64 count, IDataStream* dst) {
  u64 cdEnd = 0;
  if (comFailed(dst->getPos(&cdEnd))) return 0;
  const u64 cdSize = cdEnd - cdStart;
  const bool zip64 = cdStart > k32BitLimit || count > 0xFFFF || cdSize > k32BitLimit;
  if (zip64) {
    u8 record[kzipEnd64Size] = {};
    ummWriteLE32(record, kzipEnd64Signature);
    ummWriteLE64(record + 4, kzipEnd64Size - 12);
    ummWriteLE16(record + 12, 45);
    ummWriteLE16(record + 14, 45);
    ummWriteLE64(record + 24, count);
    ummWriteLE64(record + 32, count);
    ummWriteLE64(record + 40, cdSize);
    ummWriteLE64(record + 48, cdStart);
    u8 locator[kzipLocator64Size] = {};
    ummWriteLE32(locator, kzipLocator64Signature);
    ummWriteLE64(locator + 8, cdEnd);
    ummWriteLE32(locator + 16, 1);
    if (!writeBytes(dst, record, sizeof record) || !writeBytes(dst, locator, sizeof locator)) return 0;
  }
  const char* comment = m_comment.getCharBuf();
  const u64 commentLength = std::strlen(comment);
  if (commentLength > 0xFFFF) return 0;
  u8 end[kzipEndSize] = {};
  ummWriteLE32(end, kzipEndSignature);
  ummWriteLE16(end + 8, zip64 ? 0xFFFF : u16(count));
  ummWriteLE16(end + 10, zip64 ? 0xFFFF : u16(count));
  ummWriteLE32(end + 12, zip64 ? k32BitLimit : u32(cdSize));
  ummWriteLE32(end + 16, zip64 ? k32BitLimit : u32(cdStart));
  ummWriteLE16(end + 20, u16(commentLength));
  u64 finalSize = 0;
  return writeBytes(dst, end, sizeof end) && writeBytes(dst, comment, commentLength) &&
         !comFailed(dst->getPos(&finalSize)) && !comFailed(dst->setSize(finalSize)) && !comFailed(dst->flush());
}

int CZipEntryList::writeEntries(IDataStream* dst) {
  if (comFailed(dst->setPos(0))) return 0;
  u64 written = 0;
  for (const std::unique_ptr<tZipEntry>& entry : m_entries) {
    if (entry->deleted) continue;
    if (!completeEntry(m_stream, entry.get())) return 0;
    // The sizes and CRC stand in the headers written here: no descriptor
    // follows the copied data.
    entry->setFlags(u16(entry->flags() & ~kzipFlagDataDescriptor));
    if (!writeEntryAsLocalFileHeader(*entry, dst) || !copyStream(entry->dataStream, dst)) {
      return 0;
    }
    ++written;
  }
  u64 cdStart = 0;
  u64 listed = 0;
  return !comFailed(dst->getPos(&cdStart)) && writeCentralDirectoryStructure(dst, &listed) && listed == written &&
         writeEndOfCentralDirectoryStructure(cdStart, written, dst);
}

int CZipEntryList::writeThroughTempFile() {
  // The new archive is written and flushed whole before the archive is
  // touched; if copying it back fails, the file is kept and named in the
  // error, so the new archive is not lost with the old one.
  CInterfacePtr<IFileRef> temp;
  CXString path;
  if (comFailed(createFileRefInstance(&temp)) || comFailed(temp->createAsTempFile(nullptr)) ||
      comFailed(temp->getNativePath(&path))) {
    return 0;
  }
  osFileSpec file(path);
  CInterfacePtr<IDataStream> written;
  if (comFailed(createFileStreamInstance(&file, 0, 1, &written))) {
    temp->deleteFile();
    return 0;
  }
  if (!writeEntries(written)) {
    written = nullptr;
    temp->deleteFile();
    return 0;
  }
  u64 size = 0;
  const int copied = !comFailed(m_stream->setPos(0)) && copyStream(written, m_stream) &&
                     !comFailed(written->getSize(&size)) && !comFailed(m_stream->setSize(size)) &&
                     !comFailed(m_stream->flush());
  written = nullptr;
  if (!copied) return uerNoErrorParam(kzipErrArchiveKeptInFile, &path);
  temp->deleteFile();
  return 1;
}

int CZipEntryList::writeToStream(IDataStream* dst) {
  if (!dst) return 0;
  if (dst == m_stream.operator IDataStream*()) return writeThroughTempFile();
  return writeEntries(dst);
}

int CZipEntryList::getLastEntry(tZipEntry** out) {
  *out = nullptr;
  for (const std::unique_ptr<tZipEntry>& entry : m_entries) {
    if (!validateOffsetToLocalFileHeader(m_stream, entry.get())) return 0;
    if (!*out || entry->localHeaderOffset > (*out)->localHeaderOffset) *out = entry.get();
  }
  return 1;
}

int CZipEntryList::positionBehindLastEntry(u64* position) {
  *position = 0;
  tZipEntry* last = nullptr;
  if (!m_stream || !getLastEntry(&last)) return 0;
  if (last) {
    u8 header[kzipLocalHeaderSize];
    if (!readAt(m_stream, last->localHeaderOffset, header, sizeof header)) return 0;
    CByteReader reader(header, sizeof header);
    if (reader.readLE32() != kzipLocalHeaderSignature) return 0;
    reader.skip(2);
    const u16 flags = reader.readLE16();
    reader.skip(10);
    const u32 compressed32 = reader.readLE32();
    reader.skip(4);
    const u64 nameLength = reader.readLE16();
    const u64 extraLength = reader.readLE16();
    *position = last->localHeaderOffset + kzipLocalHeaderSize + nameLength + extraLength + last->compressedSize;
    // The last entry's header promises a data descriptor behind its data
    // (writers that encrypt or stream write one): the new entry goes behind
    // it, or the old entry would lose it.
    if (flags & kzipFlagDataDescriptor) {
      const bool zip64 = compressed32 == k32BitLimit || last->compressedSize > k32BitLimit;
      u8 signature[4];
      const bool signed_ =
          readAt(m_stream, *position, signature, 4) && ummReadLE32(signature) == kzipDescriptorSignature;
      *position += (signed_ ? 4 : 0) + 4 + (zip64 ? 16 : 8);
    }
  }
  return !comFailed(m_stream->setPos(*position));
}

int CZipEntryList::setStreamPosBehindLastEntry() {
  u64 position = 0;
  return positionBehindLastEntry(&position);
}

int CZipEntryList::appendToStream(const tZipEntry& entry, IDataStream* data) {
  u64 ignored = 0;
  if (!data || !positionBehindLastEntry(&ignored)) return 0;
  auto added = std::make_unique<tZipEntry>(entry);
  added->dataStream = nullptr;
  u64 dataStart = 0;
  u64 dataSize = 0;
  if (!writeEntryAsLocalFileHeader(*added, m_stream) || comFailed(m_stream->getPos(&dataStart)) ||
      comFailed(data->getSize(&dataSize)) || !copyStream(data, m_stream) ||
      comFailed(createSubStreamInstance(m_stream, dataStart, dataSize, &added->dataStream))) {
    return 0;
  }
  added->offsetValidated = 1;
  m_entries.push_back(std::move(added));
  indexName(m_entries.size() - 1);
  return 1;
}

int CZipEntryList::finishAppendEntriesToStream() {
  u64 cdStart = 0;
  u64 listed = 0;
  return positionBehindLastEntry(&cdStart) && writeCentralDirectoryStructure(m_stream, &listed) &&
         writeEndOfCentralDirectoryStructure(cdStart, listed, m_stream);
}
