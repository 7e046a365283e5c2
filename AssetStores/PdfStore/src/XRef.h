// Cross-reference records: the /Index and /W arrays of a cross-reference
// stream, one entry, the list of entries with its classic written form
// ("xref" section), and the trailer dictionary.

#ifndef XREF_H
#define XREF_H

#include <map>
#include <vector>

#include "PDFText.h"

// One pair of a cross-reference stream's /Index array.
struct tXRefIndex {
  u32 first;
  u32 count;
};

// Growable lists that start with room for 128 elements and, when full,
// grow to twice the number needed.
class CIndexList {
 public:
  CIndexList() { m_items.reserve(kInitialRoom); }
  virtual ~CIndexList() = default;
  virtual void append(const tXRefIndex& index);
  u32 count() const { return u32(m_items.size()); }
  const tXRefIndex& operator[](u32 i) const { return m_items[i]; }
  virtual void removeAll() { m_items.clear(); }

  static constexpr u32 kInitialRoom = 128;

 private:
  std::vector<tXRefIndex> m_items;
};

// The /W array, with the running sum of its widths.
class CWList {
 public:
  CWList() { m_items.reserve(CIndexList::kInitialRoom); }
  virtual ~CWList() = default;
  virtual void append(u32 width);
  virtual u64 getSum() const { return m_sum; }
  virtual void removeAll();
  u32 count() const { return u32(m_items.size()); }
  u32 operator[](u32 i) const { return m_items[i]; }

 private:
  std::vector<u32> m_items;
  u64 m_sum = 0;
};

class CXRefEntry {
 public:
  virtual ~CXRefEntry() = default;
  // "oooooooooo ggggg t " CR: 20 bytes.
  virtual int writeObject(IDataStream* stream) const;
  // Neither free nor without an offset: an object-stream entry counts once
  // a writer has given it an offset.
  virtual bool isUsed() const { return m_type != 'f' && m_offset != 0; }

  // Offset of an object in use; next free object number for a free entry.
  u32 m_offset = 0;
  u32 m_generation = 0;
  // 'n' in use, 'f' free, 'o' in an object stream.
  char m_type = 'f';
  u32 m_objStreamNumber = 0;
  u32 m_objStreamIndex = 0;
  // The number a renumbering writer gives the object.
  u32 m_newNumber = 0;
};

class CXRefList {
 public:
  CXRefList() = default;
  CXRefList(const CXRefList&) = delete;
  CXRefList& operator=(const CXRefList&) = delete;
  virtual ~CXRefList() = default;

  // n free entries, entry 0 with generation 65535; index offset 0.
  virtual int newList(u32 n);
  // n entries, the first min(n, count) kept; the index offset stays.
  virtual int resizeList(u32 n);
  virtual void disposeList();
  virtual int countEntries(u32* n) const;
  // Not compact: every entry in order. Compact: entry 0 and the entries in
  // use, ordered by their new numbers 1 to M.
  virtual int writeObject(IDataStream* stream, int compact) const;
  virtual u32 getIndexOffset() const { return m_indexOffset; }
  // 0 when `offset` exceeds the count.
  virtual int setIndexOffset(u32 offset);

  // New number to entry index of every entry 1 to count - 1 in use.
  int getUsedObjectIndexes(std::map<u32, u32>* map) const;
  // REQUIRES: i < count.
  CXRefEntry& operator[](u32 i) { return m_entries[i]; }
  const CXRefEntry& operator[](u32 i) const { return m_entries[i]; }

 private:
  std::vector<CXRefEntry> m_entries;
  u32 m_indexOffset = 0;
};

class CXRefTrailer {
 public:
  virtual ~CXRefTrailer() = default;
  // Numbers 0, identifiers empty.
  virtual void init();
  // The trailer's entries, framed by "trailer" CR "<<" CR and ">>" CR when
  // `withKeyword` is set (a cross-reference stream's dictionary takes the
  // entries alone).
  virtual int writeObject(IDataStream* stream, int withKeyword);

  int32 m_size = 0;
  tPDFObjID m_info = 0;
  tPDFObjID m_root = 0;
  int32 m_previous = 0;
  tPDFObjID m_encrypt = 0;
  int32 m_xrefStreamOffset = 0;
  CPDFText m_id1;
  CPDFText m_id2;
};

// The classic end of a PDF file at the stream's position: the table
// `list` (compact or not, as CXRefList::writeObject), `trailer` framed by
// its keyword, "startxref", the table's offset and "%%EOF", with CR behind
// it when `lineEnd` is set. 0 when a write fails or the table would lie
// beyond 4 GB.
int pdfWriteFileEnd(IDataStream* stream, const CXRefList& list, int compact, CXRefTrailer* trailer, bool lineEnd);

#endif  // XREF_H
