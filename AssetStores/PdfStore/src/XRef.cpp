// Cross-reference records and their classic written form.

#include "XRef.h"

#include <cstdio>

#include "IDataStream.h"

// Holds the parts of a cross-reference section in memory and writes them in their classic text
// form. The writers nest: pdfWriteFileEnd notes the stream's position, lets CXRefList write the
// table entry by entry, then CXRefTrailer its dictionary, and closes with the noted position. A 0
// from a failed write passes up through each level, so the output ends at that point.
void CIndexList::append(const tXRefIndex& index) {
  if (m_items.size() == m_items.capacity()) m_items.reserve(2 * (m_items.size() + 1));
  m_items.push_back(index);
}

void CWList::append(u32 width) {
  if (m_items.size() == m_items.capacity()) m_items.reserve(2 * (m_items.size() + 1));
  m_items.push_back(width);
  m_sum += width;
}

void CWList::removeAll() {
  m_items.clear();
  // The sum must go back with the items, as append adds to it without looking at the list.
  m_sum = 0;
}

int CXRefEntry::writeObject(IDataStream* stream) const {
  char text[48];
  snprintf(text, sizeof text, "%.10u %.5u %c %s", m_offset, m_generation, m_type, kPDFLineEnd);
  return CPDFObject::writeChars(stream, text);
}

int CXRefList::newList(u32 n) {
  m_entries.assign(n, CXRefEntry());
  // Entry 0 heads the list of free objects, and 65535 marks its number as not to be used again.
  if (n) m_entries[0].m_generation = 65535;
  m_indexOffset = 0;
  return 1;
}

int CXRefList::resizeList(u32 n) {
  std::vector<CXRefEntry> entries(n);
  // Set before the copy, so that entry 0 gets this generation when the old list was empty and
  // keeps its own otherwise.
  if (n) entries[0].m_generation = 65535;
  for (u32 i = 0; i < n && i < m_entries.size(); ++i) entries[i] = m_entries[i];
  m_entries.swap(entries);
  return 1;
}

void CXRefList::disposeList() {
  // The swap gives the memory back, where clear() would keep the capacity.
  std::vector<CXRefEntry>().swap(m_entries);
  m_indexOffset = 0;
}

int CXRefList::countEntries(u32* n) const {
  *n = u32(m_entries.size());
  return 1;
}

int CXRefList::setIndexOffset(u32 offset) {
  if (offset > m_entries.size()) return 0;
  m_indexOffset = offset;
  return 1;
}

int CXRefList::getUsedObjectIndexes(std::map<u32, u32>* map) const {
  // Of two used entries with the same new number, the later one wins.
  for (u32 i = 1; i < m_entries.size(); ++i)
    if (m_entries[i].isUsed()) (*map)[m_entries[i].m_newNumber] = i;
  return 1;
}

int CXRefList::writeObject(IDataStream* stream, int compact) const {
  char header[48];
  if (!compact) {
    snprintf(header, sizeof header, "xref\r0 %d\r", int(m_entries.size()));
    if (!CPDFObject::writeChars(stream, header)) return 0;
    for (const CXRefEntry& entry : m_entries)
      if (!entry.writeObject(stream)) return 0;
    return 1;
  }
  std::map<u32, u32> used;
  getUsedObjectIndexes(&used);
  // One more than the entries in use, for entry 0. Entries carry no number of their own in this
  // form, so the new numbers must run from 1 without gaps: used entries numbered 1 to 3 give "0
  // 4".
  snprintf(header, sizeof header, "xref\r0 %d\r", int(used.size() + 1));
  if (!CPDFObject::writeChars(stream, header)) return 0;
  CXRefEntry first;
  first.m_generation = 65535;
  if (!(m_entries.empty() ? first : m_entries[0]).writeObject(stream)) return 0;
  for (const auto& [newNumber, index] : used)
    if (!m_entries[index].writeObject(stream)) return 0;
  return 1;
}

void CXRefTrailer::init() {
  m_size = 0;
  m_info = m_root = m_encrypt = 0;
  m_previous = m_xrefStreamOffset = 0;
  m_id1.setLength(0);
  m_id2.setLength(0);
}

int CXRefTrailer::writeObject(IDataStream* stream, int withKeyword) {
  char text[64];
  const auto reference = [&](const char* key, tPDFObjID id) {
    snprintf(text, sizeof text, "/%s %d %d R\r", key, int(pdfObjectNumber(id)), int(pdfGeneration(id)));
    return CPDFObject::writeChars(stream, text);
  };
  if (withKeyword && !CPDFObject::writeChars(stream, "trailer\r<<\r")) return 0;
  snprintf(text, sizeof text, "/Size %d\r", int(m_size));
  if (!CPDFObject::writeChars(stream, text) || !reference("Root", m_root)) return 0;
  if (m_info && !reference("Info", m_info)) return 0;
  if (m_encrypt && !reference("Encrypt", m_encrypt)) return 0;
  if (m_previous) {
    snprintf(text, sizeof text, "/Prev %d\r", int(m_previous));
    if (!CPDFObject::writeChars(stream, text)) return 0;
  }
  if (!m_id1.isEmpty() || !m_id2.isEmpty()) {
    if (!CPDFObject::writeChars(stream, "/ID [") || !m_id1.writeObjectData(stream) || !m_id2.writeObjectData(stream) ||
        !CPDFObject::writeChars(stream, "]\r"))
      return 0;
  }
  return !withKeyword || CPDFObject::writeChars(stream, ">>\r");
}

int pdfWriteFileEnd(IDataStream* stream, const CXRefList& list, int compact, CXRefTrailer* trailer, bool lineEnd) {
  u64 offset = 0;
  // The position is taken before the table is written, since startxref must point at the table's
  // start. getPos reports success as 0, the writers as nonzero.
  if (stream->getPos(&offset) != 0 || offset > 0xFFFFFFFFu || !list.writeObject(stream, compact) ||
      !trailer->writeObject(stream, 1))
    return 0;
  char text[48];
  snprintf(text, sizeof text, "startxref\r%u\r%%%%EOF%s", unsigned(offset), lineEnd ? kPDFLineEnd : "");
  return CPDFObject::writeChars(stream, text);
}
