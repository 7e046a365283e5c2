// CFileStream: the byte stream over one fork of a file, the data fork or
// the resource fork, opened through the platform's fork service
// (platform/ufpCatalog.h). The POSIX file access falls back to it for a
// file's own resource fork when no companion file supplies one; where the
// platform has no resource forks that open fails and no stream is made.
//
// Reads and writes go to the system in chunks of at most 65536 bytes, each
// transferred whole, so a read past the end fails. Nothing here records an
// error: the caller decides what to report. The class operations answer 1
// or 0, the IDataStream part 0 or 0x80000008. One caller at a time.

#ifndef FILE_STREAM_H
#define FILE_STREAM_H

#include "COrvanTarget.h"
#include "IDataStream.h"

class CFileStream : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The largest piece of one transfer.
  static constexpr u32 kChunkSize = 65536;

  CFileStream();
  ~CFileStream() override;

  // A new stream on the fork, handed out as IDataStream with one reference;
  // 0 and no stream when the fork cannot be opened (error 1000 when no
  // stream can be made).
  static int createStream(const char* path, int resourceFork, int write, IDataStream** out);

  // Opens the fork read and write when `write` is non-zero (creating a
  // missing fork), else read only. REQUIRES: the stream is not open yet.
  virtual int openFileStream(const char* path, int resourceFork, int write);

  virtual int getSize(u64* size);
  // Only on a fork opened for writing; the size is measured from the start.
  virtual int setSize(u64 size);
  virtual int getPos(u64* position);
  virtual int setPos(u64 position);
  virtual int movePos(int64 distance);
  // A count of 0 succeeds.
  virtual int read(void* buffer, u64 count);
  // Only on a fork opened for writing.
  virtual int write(const void* buffer, u64 count);
  virtual int flush();

  ORVAN_BEGIN_INTERFACE_PART(IDataStream, IDataStream)
  int32 getSize(u64* size) override;
  int32 setSize(u64 size) override;
  int32 getPos(u64* position) override;
  int32 setPos(u64 position) override;
  int32 movePos(int64 distance) override;
  int32 read(void* buffer, u64 count) override;
  int32 write(const void* buffer, u64 count) override;
  int32 flush() override;
  ORVAN_END_INTERFACE_PART(IDataStream)

 protected:
  // One chunk of at most kChunkSize bytes at the position, transferred
  // whole: 1, or 0 when fewer bytes went through.
  virtual int readChunk(void* buffer, u32 count);
  virtual int writeChunk(const void* buffer, u32 count);

 private:
  int seek(int64 offset, int whence);

  int m_fd = -1;
  int m_writable = 0;
};

#endif  // FILE_STREAM_H
