// Edits of a TIFF file's first directory by appending (TiffDirectoryEdit.h).

#include "writeback/TiffDirectoryEdit.h"

#include "IDataStream.h"

void CTiffDirectoryEdit::set(u16 tag, u16 type, u64 count, std::vector<u8> value) {
  tTiffNewEntry& entry = m_changed[tag];
  entry.tag = tag;
  entry.type = type;
  entry.count = count;
  entry.value = std::move(value);
}

bool CTiffDirectoryEdit::layOut(tTiffAppendix* out) const {
  const tTiffHeader& header = m_structure.header();
  // Entries ascending by tag: the old ones kept, replaced or joined by the
  // changed ones.
  std::map<u16, tTiffNewEntry> entries;
  for (const tTiffEntry& entry : m_first.entries()) {
    tTiffNewEntry kept;
    kept.tag = entry.tag;
    kept.kept = &entry;
    entries.emplace(entry.tag, kept);
  }
  for (const auto& [tag, entry] : m_changed) entries[tag] = entry;
  std::vector<tTiffNewEntry> ordered;
  ordered.reserve(entries.size());
  for (auto& [tag, entry] : entries) ordered.push_back(std::move(entry));
  out->at = m_structure.size();
  out->bytes.clear();
  CTiffDirectoryWriter writer(header, out->at, &out->bytes);
  u64 first = 0;
  if (!writer.append(ordered, m_first.nextOffset(), &first)) return false;
  out->headerOffsetAt = header.bigTiff ? 8 : 4;
  out->headerOffset.assign(header.offsetBytes(), 0);
  CTiffDirectoryWriter::putOffset(header, first, out->headerOffset.data());
  return true;
}

int CTiffDirectoryEdit::applyToStream(const tTiffAppendix& appendix, IDataStream* stream) {
  std::vector<u8> oldOffset(appendix.headerOffset.size());
  if (stream->setPos(appendix.headerOffsetAt) != kcomSuccess ||
      stream->read(oldOffset.data(), oldOffset.size()) != kcomSuccess) {
    return 0;
  }
  const bool appended = stream->setPos(appendix.at) == kcomSuccess &&
                        stream->write(appendix.bytes.data(), appendix.bytes.size()) == kcomSuccess &&
                        stream->flush() == kcomSuccess;
  if (appended && stream->setPos(appendix.headerOffsetAt) == kcomSuccess &&
      stream->write(appendix.headerOffset.data(), appendix.headerOffset.size()) == kcomSuccess &&
      stream->flush() == kcomSuccess) {
    return 1;
  }
  // The old header and size again: the file as it was.
  if (stream->setPos(appendix.headerOffsetAt) == kcomSuccess) stream->write(oldOffset.data(), oldOffset.size());
  stream->setSize(appendix.at);
  stream->flush();
  return 0;
}
