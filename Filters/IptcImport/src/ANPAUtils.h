// CANPAUtils: reads and edits an IPTC Information Interchange Model (IIM)
// record that lies in a data stream, dataset by dataset, in place: the
// stream may be a file, a memory block or a piece of another file's
// structure that the caller writes back.
//
// A record is a sequence of datasets:
//
//   0  1       tag marker 0x1C
//   1  1       record number
//   2  1       dataset number
//   3  2       data length, big-endian, top bit clear
//   5  length  data
//
// Extended form: when bytes 3 and 4 are 80 04, a four-byte big-endian data
// length follows at 5 and the data at 9. No other extended form is known:
// any other length word with its top bit set is a plain 16-bit length. A
// record taken from a Macintosh 'ANPA' resource comes with
// g_kuiaAnpaHeader (1C 01 3C 00) in front (FilterModule.h).
//
// Record bytes are untrusted: a dataset whose length runs past the end of
// the stream ends the record, before anything is allocated for it.
// Operations answer 1 on success and 0 on failure.

#ifndef ANPA_UTILS_H
#define ANPA_UTILS_H

#include "OrvanTypes.h"

class IDataStream;

// The five bytes that begin a dataset.
struct tAnpaItem {
  u8 tag;
  u8 record;
  u8 dataset;
  u8 length[2];
};

class CANPAUtils {
 public:
  // The largest data length a dataset can be written with.
  static constexpr u64 kMaxDataLength = 0xFFFFFFFEu;

  // Keeps a reference to `stream`. The record starts at `start`, or four
  // bytes further on when the framework header is there; the stream is
  // left at the record's start.
  CANPAUtils(IDataStream* stream, const unsigned long long& start);
  ~CANPAUtils();
  CANPAUtils(const CANPAUtils&) = delete;
  CANPAUtils& operator=(const CANPAUtils&) = delete;

  // Whether the record began with the framework header.
  int anpaIsProbablyEmbeddedData(int* embedded) const;
  // The offset of the record's first dataset.
  u64 recordStart() const { return m_start; }

  // Reads the dataset at the stream's position into `item` and a new
  // handle of its data (ommMemory.h), which the caller frees; the position
  // is then just behind the data. 0 at a byte other than 0x1C, at a
  // dataset that does not fit the stream or when a read fails: the end of
  // the record.
  int anpaGetNextItem(tAnpaItem* item, unsigned char*** data);
  // Whether the record holds a dataset of these numbers. 0 only when the
  // record's start cannot be reached.
  int hasItem(u8 record, u8 dataset, int* found);
  // Cuts out the first dataset of these numbers, or every one with `all`.
  int deleteItem(u8 record, u8 dataset, int all);
  // Inserts a dataset at the stream's position and leaves the position
  // behind it; the extended form for a length above 0x7FFF. 0 for a
  // length above kMaxDataLength.
  int insertNewItem(u8 record, u8 dataset, const void* data, const unsigned long long& length);
  // Inserts a dataset in front of the first one with a greater record
  // number, or an equal one and a greater dataset number, or where the
  // record ends: a sorted record stays sorted.
  int insertItem(u8 record, u8 dataset, const void* data, const unsigned long long& length);
  // Inserts a dataset at the end of the stream.
  int appendItem(u8 record, u8 dataset, const void* data, const unsigned long long& length);

 private:
  // A dataset's place in the stream.
  struct tSpan {
    tAnpaItem item;
    u64 dataOffset;
    u64 dataLength;
    u64 end;
  };

  // The dataset at `offset`, when it is one and fits the stream.
  bool readSpan(u64 offset, tSpan* span);

  IDataStream* m_stream;
  u64 m_start;
  bool m_embedded = false;
};

#endif  // ANPA_UTILS_H
