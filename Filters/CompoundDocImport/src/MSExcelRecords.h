// BIFF records of Excel workbook streams and the strings inside them.
//
// A record on the stream is a 16-bit type, a 16-bit data length and the
// data (little-endian). Data too long for one record goes on in CONTINUE
// records (type 0x003C) right after it. The iterator hands out logical
// records: a record's data with the data of the CONTINUE run behind it,
// and the segment list, the lengths of the physical parts in order. While
// a record is decoded the list's front entry is the number of bytes still
// unread in the current part, so a string decoder knows where a CONTINUE
// boundary falls (and with it a new option byte). The bytes left in the
// list bound every read of getString.
//
// Routines answer 1 for success and 0 for failure; nothing is thrown.

#ifndef MS_EXCEL_RECORDS_H
#define MS_EXCEL_RECORDS_H

#include <cstdio>
#include <vector>

#include "CInterfacePtr.h"
#include "CListOf.h"
#include "CXString.h"
#include "IDataStream.h"

// BIFF versions, compared by value: before BIFF8 means below 7.
typedef int tBIFFVersion;
constexpr tBIFFVersion kBIFFUnknown = 0;
constexpr tBIFFVersion kBIFF2 = 1;
constexpr tBIFFVersion kBIFF3 = 2;
constexpr tBIFFVersion kBIFF4 = 4;
constexpr tBIFFVersion kBIFF5 = 6;
constexpr tBIFFVersion kBIFF8 = 7;

constexpr unsigned short kBIFFEndOfFile = 0x000A;
constexpr unsigned short kBIFFContinue = 0x003C;

class CMSExcelRecordIterator {
 public:
  CMSExcelRecordIterator() = default;
  CMSExcelRecordIterator(const CMSExcelRecordIterator&) = delete;
  CMSExcelRecordIterator& operator=(const CMSExcelRecordIterator&) = delete;
  virtual ~CMSExcelRecordIterator() = default;

  // Holds `stream` and starts at `position`; answers 1.
  int initialize(IDataStream* stream, unsigned long long position);
  // Back to the position given to initialize.
  void reset();
  // Where the next record is read.
  unsigned long long position() const { return m_position; }
  // The next logical record: its type, its data with that of the CONTINUE
  // run behind it (a new block the caller frees with ommDisposePtr) and
  // the position of its header; the part lengths are appended to
  // `segments` (may be null). An end-of-file record is handed out again
  // on every later call. A record must be followed by another record's
  // header. On 0 nothing is handed out and the position stays.
  int getNextLogicalRecord(unsigned short* type, unsigned char** data, unsigned long long* position,
                           CListOf<unsigned short>* segments);
  // The CONTINUE run at `position`: copies its data to `destination` (may
  // be null), sums its lengths into `total` (may be null) and appends each
  // to `segments` (may be null); leaves the stream at the record after it.
  int getContinueRecords(unsigned long long position, unsigned char* destination, unsigned long long* total,
                         CListOf<unsigned short>* segments);

 private:
  CInterfacePtr<IDataStream> m_stream;
  unsigned long long m_start = 0;
  unsigned long long m_position = 0;
};

// The option byte of a BIFF8 string: 16-bit characters (bit 0), an
// extended part (bit 2, kept as 4 or 0) and rich-text runs (bit 3, kept as
// 8 or 0).
class CStringOptions {
 public:
  unsigned highByte = 0;
  unsigned extended = 0;
  unsigned rich = 0;
};

// Never made: a base left for record classes.
class CMSExcelRecord {
 public:
  virtual ~CMSExcelRecord() = default;
  virtual int initialize(unsigned char* data, CListOf<unsigned short>* segments) = 0;
};

// Decodes the string at `*position`: a character count of one byte
// (`byteCount` non-zero) or two, then in BIFF8 an option byte, a run count
// and an extended size as it announces, the characters (8-bit ones as
// ISO 8859-1; a string crossing into a CONTINUE record starts there with a
// new option byte), then the runs and the extended part, passed over. LF
// becomes CR. On 1 `*position` is past the string and the bytes are
// consumed from `segments`; on 0 (the segments run out first) both stay.
int getString(int byteCount, tBIFFVersion version, unsigned char** position, CListOf<unsigned short>* segments,
              CXString* out);
// Consumes `count` bytes from the front of `segments`; more than it holds
// empties it. 0 only when an entry cannot be removed.
int ListMinusSimple(CListOf<unsigned short>* segments, int count);
// The offset left after the entries that lie wholly before it: 1 with it in
// `rest` when `offset` is past them all, 0 when it falls inside an entry.
int SimpleMinusList(int offset, CListOf<unsigned short>* segments, int* rest);
// Fills `out` from `options`; answers the extended flag.
int getStringOptions(unsigned char options, CStringOptions* out);
// Appends every entry of `from` to `to`; 0 at the first that fails.
int copyCList(const CListOf<unsigned short>& from, CListOf<unsigned short>* to);

// A logical record as the workbook readers keep it: its bytes sized by its
// parts, so every field read from them is checked against their size.
struct tBIFFRecord {
  unsigned short type = 0;
  std::vector<unsigned char> data;
  CListOf<unsigned short> segments;
  unsigned long long position = 0;
};
// The iterator's next logical record into `record`, whose earlier contents
// go. 0 on a failed read; error 1000 when its bytes cannot be kept.
int readLogicalRecord(CMSExcelRecordIterator* records, tBIFFRecord* record);
// Decodes the string at `offset` of `data` with getString, on a copy of
// `segments` (the record's, still whole) from which the bytes before it
// are consumed.
int getStringAt(const std::vector<unsigned char>& data, unsigned offset, int byteCount, tBIFFVersion version,
                const CListOf<unsigned short>& segments, CXString* out);
// The same over the `size` bytes at `data` and the `partCount` part
// lengths at `parts`; no read goes past either.
int getStringIn(const unsigned char* data, unsigned size, unsigned offset, int byteCount, tBIFFVersion version,
                const unsigned short* parts, unsigned partCount, CXString* out);

// Appends to `out` the strings (16-bit counts) from `offset` of the `size`
// bytes at `data` on, one after another as getString reads them with the
// part lengths `parts` of the whole data, until `count` are read or the
// bytes are used up. 0 at the first that cannot be read (those before it
// stay); error 1000 when one cannot be kept.
int getStringRun(const unsigned char* data, unsigned size, unsigned offset, tBIFFVersion version,
                 const unsigned short* parts, unsigned partCount, unsigned count, std::vector<CXString>* out);

// Diagnostics: the record's type, name, size and (with `withData`) bytes.
void dumpRecord(FILE* file, unsigned short type, const unsigned long long& size, unsigned char* data, int withData);
// Reads and drops logical records from `position` up to the first
// end-of-file record or failure.
void findRecordsInStream(IDataStream* stream, unsigned position);
// Reads the whole stream (when its size fits 32 bits) and drops it.
void dumpStreamToFile(IDataStream* stream);
void dumpDataToFile();
void dumpRecordsInStream();

#endif  // MS_EXCEL_RECORDS_H
