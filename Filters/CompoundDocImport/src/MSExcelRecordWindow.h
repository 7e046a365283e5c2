// The records of a row block read from memory. A worksheet's rows and
// cells are thousands of small records; reading each one from the stream
// (a position, a header, its CONTINUE check, a new block and a copy) cost
// more than their texts. CMSExcelRecordWindow holds a run of the workbook
// stream's bytes once and hands out its records as CMSExcelRecordView
// values that point into those bytes and share them; a record it cannot
// answer from the run alone (one with CONTINUE parts, or one reaching past
// the run) is read from the stream as CMSExcelRecordIterator reads it, so
// both ways give the same records and the same failures.
//
// Routines answer 1 for success and 0 for failure; nothing is thrown.

#ifndef MS_EXCEL_RECORD_WINDOW_H
#define MS_EXCEL_RECORD_WINDOW_H

#include <memory>
#include <vector>

#include "CInterfacePtr.h"
#include "CListOf.h"
#include "IDataStream.h"
#include "MSExcelRecords.h"

// One logical record: its type, the position of its header and its data
// with that of its CONTINUE parts. A copy shares the bytes, which never
// change.
class CMSExcelRecordView {
 public:
  // Keeps its own copy of `data`, with the part lengths `segments`.
  int assign(unsigned short type, const std::vector<unsigned char>& data, const CListOf<unsigned short>& segments);

  unsigned short type() const { return m_type; }
  unsigned long long position() const { return m_position; }
  const unsigned char* data() const { return m_data; }
  unsigned size() const { return m_size; }
  // The lengths of the record's parts, in order.
  const unsigned short* parts() const { return m_parts.empty() ? &m_single : m_parts.data(); }
  unsigned partCount() const { return m_parts.empty() ? 1u : unsigned(m_parts.size()); }
  bool sameBytes(const CMSExcelRecordView& other) const;

 private:
  friend class CMSExcelRecordWindow;
  // A view of `size` bytes at `data` inside `storage`, in one part.
  void point(unsigned short type, unsigned long long position,
             const std::shared_ptr<const std::vector<unsigned char>>& storage, const unsigned char* data,
             unsigned short size);
  // Takes over the bytes and parts of a record read from the stream.
  int adopt(tBIFFRecord* record);

  std::shared_ptr<const std::vector<unsigned char>> m_storage;
  const unsigned char* m_data = nullptr;
  unsigned m_size = 0;
  unsigned short m_type = 0;
  unsigned short m_single = 0;
  // Empty for a record of one part (m_single long).
  std::vector<unsigned short> m_parts;
  unsigned long long m_position = 0;
};

class CMSExcelRecordWindow {
 public:
  // Holds `stream` and, when they can be read, its bytes from `start` to
  // `end`; without them every record comes from the stream.
  int initialize(IDataStream* stream, unsigned long long start, unsigned long long end);
  // The logical record at `*position` into `out`, and `*position` moved to
  // the record after it (an end-of-file record leaves it, as the iterator
  // hands it out again). On 0 nothing is handed out and `*position` stays;
  // error 1000 when the record's bytes cannot be kept.
  int read(unsigned long long* position, CMSExcelRecordView* out) const;

 private:
  // 1 with the record when the run holds it and what follows it, else 0.
  int readHeld(unsigned long long* position, CMSExcelRecordView* out) const;

  CInterfacePtr<IDataStream> m_stream;
  std::shared_ptr<const std::vector<unsigned char>> m_bytes;
  unsigned long long m_start = 0;
};

#endif  // MS_EXCEL_RECORD_WINDOW_H
