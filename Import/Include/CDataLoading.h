// CDataLoading: a window buffer over a data stream, or over a memory block,
// for the format filters that parse asset files by reading small items at
// a moving position. Most reads are served from memory; the stream is read
// in whole buffers as the position advances. CBaseDL.h adds a cursor of its
// own and typed reads.
//
// The buffer holds the stream bytes of the window [end - buffer size, end),
// where end = total size - remaining: the bytes after the window, not yet
// read. The caller keeps the read position as a pointer into the buffer
// (the cursor) and passes it to every operation; its stream offset is the
// window start plus its distance from the buffer start. Loading may move
// the bytes and the cursor within the buffer, never the cursor's offset.
//
// Operations answer a flag, 1 for success, unless said otherwise. Error
// 1000 (a request larger than the buffer, or no memory for the buffer) and
// error 2016 (not enough data before the end) are recorded; the cursor is
// then unchanged. Operations on a closed loader, or with a cursor outside
// the buffer, fail without an error. A stream that fails to read fails the
// operation; the window is then read again, or the loader closed when that
// fails too, so that the buffer never holds other bytes than its window.
//
// Counts and offsets come from the files being parsed: every range test is
// made without 64-bit overflow.
//
// A component object used directly, without interfaces. Compiled into every
// deliverable that uses it (Import/src). One thread uses a loader at a time.

#ifndef CDATA_LOADING_H
#define CDATA_LOADING_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

class CDataLoading : public COrvanTarget {
 public:
  CDataLoading() = default;
  ~CDataLoading() override;

  // Opens the data stream of `access` (getDataStream with flags 0) as
  // setStream does, and holds `access` on success.
  virtual int openStream(IAssetAccess* access, unsigned char** cursor, unsigned reserve, unsigned bufferSize);
  // Reads `stream` through a sub-stream over all of it (the components
  // factory's createSubStreamInstance). Fails unless `bufferSize` is at
  // least `reserve` + 5. The buffer size becomes the smaller of
  // `bufferSize` and the stream's size; the first buffer is read and the
  // cursor set to its start. Holds the stream until the next open or the
  // destruction, and lets go of any asset access. `reserve` is the number
  // of bytes that loading keeps available beyond each request.
  virtual int setStream(IDataStream* stream, unsigned char** cursor, unsigned reserve, unsigned bufferSize);
  // Reads the `size` bytes at `data` instead of a stream: they are the
  // buffer and the whole data; the cursor is set to `data`. Every held
  // interface is let go. With `ownsData` set the block is disposed of with
  // ommDisposePtr when the loader closes. REQUIRES: `data` is not null
  // unless `size` is 0; an owned block comes from ommNewPtr.
  virtual int setData(unsigned char* data, unsigned size, unsigned char** cursor, int ownsData);
  // When open: disposes of an owned buffer, lets go of the sub-stream and
  // the asset access, and closes. Returns 1.
  virtual int closeStream();

  // The size of the data.
  virtual int getSize(unsigned long long* size);
  // The cursor's stream offset; 0 on a closed loader or a cursor outside
  // the buffer.
  virtual unsigned long long getPos(unsigned char** cursor);
  // Sets the cursor to offset `pos`, which may be the size (the end);
  // beyond it fails with error 2016. Within the window only the cursor
  // moves; otherwise the window is read anew from the smaller of `pos` and
  // (size - buffer size).
  virtual int setPos(const unsigned long long& pos, unsigned char** cursor);
  // Copies `length` bytes at the cursor to `data` and advances. Fails with
  // error 2016, the cursor unchanged, when fewer remain.
  virtual int read(unsigned char** cursor, void* data, const unsigned long long& length);
  // Load 1, 2 or 4 bytes, copy them as they lie and advance.
  virtual int loadByte(unsigned char** cursor, unsigned char* value);
  virtual int loadUWord(unsigned char** cursor, unsigned short* value);
  virtual int loadULong(unsigned char** cursor, unsigned* value);
  // Advances by `count` bytes: a count below the buffer size is loaded,
  // a larger one is a setPos. Error 2016 when it passes the end.
  virtual int skipBytes(unsigned char** cursor, const unsigned long long& count);
  // 1 when nothing remains in the stream and the cursor is at or past the
  // buffer end.
  virtual int hasEndReached(unsigned char** cursor);
  // Makes `count` bytes available at the cursor. Error 1000 when `count` +
  // reserve exceeds the buffer size, 2016 when the data ends before.
  virtual int loadData(unsigned char** cursor, unsigned count);
  // The bytes from the cursor to the buffer end; 0 for a cursor outside.
  virtual unsigned getBytesInBuffer(unsigned char** cursor);
  // Loads as much as the buffer holds: the smaller of the buffer size and
  // the bytes from the cursor to the end of the data.
  virtual int fillBuffer(unsigned char** cursor);
  virtual int getBufferSize(unsigned* size);
  // When open and opened from an asset access: that access with a
  // reference added. Otherwise 0 and null.
  virtual int getAssetAccess(IAssetAccess** out);
  // When open with a stream: the stream given, with a reference added.
  // Otherwise 0 and null.
  virtual int getOriginalDataStream(IDataStream** out);
  // When open with a stream: a new stream over [offset, offset + length) of
  // the stream given (the components factory's createSubStreamInstance).
  // Error 2016 when the range passes the end.
  virtual int getSubStream(const unsigned long long& offset, const unsigned long long& length, IDataStream** out);

  // Closes, then deletes the object.
  void OnFinalRelease() override;

 private:
  unsigned long long windowEnd() const { return m_totalSize - m_remaining; }
  unsigned long long windowStart() const { return windowEnd() - m_bufferSize; }
  // The cursor's distance from the buffer start in *offset when the loader
  // is open and the cursor lies in the buffer or at its end.
  bool offsetInBuffer(const unsigned char* cursor, unsigned long long* offset) const;
  // The bytes from buffer offset `offset` to the end of the data, at most
  // ULLONG_MAX.
  unsigned long long bytesFrom(unsigned long long offset) const;
  // Reads `count` bytes at stream offset `pos` into `destination`.
  bool readAt(unsigned long long pos, unsigned char* destination, unsigned long long count);
  // Reads the window that starts at `start`.
  bool readWindow(unsigned long long start);
  // After a failed read has spoilt the buffer: reads the window again, or
  // closes the loader when that fails too.
  void restoreWindow();

  CInterfacePtr<IAssetAccess> m_assetAccess;
  CInterfacePtr<IDataStream> m_stream;  // the sub-stream that is read
  CInterfacePtr<IDataStream> m_originalStream;
  unsigned long long m_totalSize = 0;
  unsigned long long m_remaining = 0;
  unsigned char* m_buffer = nullptr;
  unsigned m_bufferSize = 32768;
  unsigned m_reserve = 0;
  bool m_open = false;
  bool m_ownsBuffer = false;
};

#endif  // CDATA_LOADING_H
