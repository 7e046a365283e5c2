// CPDFFilterOutput: the decoded bytes of one filter, written into a memory
// handle that grows in the filter's steps and never past the filters'
// output limit (PDFFilters.h).

#ifndef PDF_FILTER_OUTPUT_H
#define PDF_FILTER_OUTPUT_H

#include "OrvanTypes.h"

class CPDFFilterOutput {
 public:
  // Writes into `handle` from its start; it grows by at least `step`.
  CPDFFilterOutput(unsigned char** handle, u64 step) : m_handle(handle), m_step(step) {}
  CPDFFilterOutput(const CPDFFilterOutput&) = delete;
  CPDFFilterOutput& operator=(const CPDFFilterOutput&) = delete;

  // Room for `count` bytes after the ones written; false, with nothing
  // allocated, when that goes past the limit, or when memory runs out.
  bool reserve(u64 count) { return count <= m_capacity - m_written || grow(count); }
  // REQUIRES: reserve(1) succeeded since the last write.
  void putReserved(u8 byte) { (*m_handle)[m_written++] = byte; }
  bool put(u8 byte) {
    if (!reserve(1)) return false;
    putReserved(byte);
    return true;
  }
  bool append(const u8* bytes, u64 count);
  // Repeats `byte` `count` times.
  bool fill(u8 byte, u64 count);
  // Copies `count` bytes written before, from `offset` on, to the end.
  // REQUIRES: offset + count <= written().
  bool repeat(u64 offset, u64 count);
  // The bytes in the handle, valid until the next reserve.
  u8* data() const { return *m_handle; }
  u64 written() const { return m_written; }
  u64 capacity() const { return m_capacity; }
  // Counts `count` bytes written directly at data() + written().
  // REQUIRES: count <= capacity() - written().
  void advance(u64 count) { m_written += count; }
  // Cuts the handle to the bytes written.
  bool finish();

 private:
  bool grow(u64 count);

  unsigned char** m_handle;
  u64 m_step;
  u64 m_written = 0;
  u64 m_capacity = 0;
};

#endif  // PDF_FILTER_OUTPUT_H
