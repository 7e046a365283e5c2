// CUnixFileStream: a byte stream over one open POSIX file descriptor, handed
// out by the components factory (createFileStreamInstance) and by file
// references (CFileRef::openFile). It does no buffering of its own: every
// read and write goes straight to the system, at the stream's own position
// (pread, pwrite), so that moving about costs no system call: readers that
// look at a file's first bytes one field at a time set the position before
// each. A position past the end of the file is allowed. Pipes and terminals
// are read and written in order and cannot be positioned.
//
// Errors (this module's): 3 when a file cannot be opened (parameter: the
// path); 15 reading failed or met the end of the file, 16 writing failed or
// the stream is closed or read-only, each with the system's error number as
// the native error (0 at the end of the file); 17 seeking, sizing or
// truncating failed, or the stream is closed. Bytes transferred before a
// failure stay transferred, and the position stands after them.
//
// The final release closes the descriptor and, with delete-on-close, removes
// the file by the path it was opened with.

#ifndef CUNIX_FILE_STREAM_H
#define CUNIX_FILE_STREAM_H

#include "CDataStream.h"
#include "ofiFiles.h"

class CXString;

class CUnixFileStream : public CDataStream {
 public:
  CUnixFileStream() = default;
  ~CUnixFileStream() override;

  // A new stream on the existing file `path`, handed out as IDataStream with
  // one reference: error 14 when no stream can be made, else as
  // openFileStream.
  static int open(const CXString& path, int writable, int deleteOnClose, IDataStream** out);

  // `writable` for a file that the process keeps for itself, opened read
  // and write as ofiOpenFile's kofiOwnReadWrite does.
  static constexpr int kOwnFile = 2;

  // Opens the existing file (never created nor truncated) read and write
  // when `writable` is non-zero, else read only, through the base library
  // (ofiOpenFile); kOwnFile opens it as kofiOwnReadWrite. On success the previous file is closed; on failure
  // (error 3, also for a path of 1024 bytes or more) it stays open and in
  // use.
  virtual int openFileStream(const char* path, int writable, int deleteOnClose);
  virtual int openFileStream(const CXString& path, int writable, int deleteOnClose);

  // getSize and getPos accept a null pointer and then only check.
  int getSize(u64* size) override;
  // Shrinks by truncation (a position past the new end moves to it) or grows
  // by having the file system allocate the new range, which reads as zeros;
  // where it cannot (file systems and files that do not allocate ahead),
  // by writing zeros from the old end in pieces of at most 32768 bytes. The
  // position is kept. Error 16 for a closed or read-only stream, and for a
  // growth the device refuses (a full disk), with the system's error
  // number.
  int setSize(u64 size) override;
  int getPos(u64* position) override;
  int setPos(u64 position) override;
  int movePos(int64 distance) override;
  int read(void* buffer, u64 count) override;
  int write(const void* buffer, u64 count) override;
  // Asks the system to write the file's data to the device; error 16 for a
  // closed or read-only stream.
  int flush() override;

 private:
  // Grows the file from `current` to `size` bytes by writing zeros.
  int growByWriting(u64 current, u64 size);
  // The position `offset` from `whence` (SEEK_SET, SEEK_CUR, SEEK_END) made
  // the stream's; error 17 when the stream is closed, the file's end cannot
  // be found or the position would be negative.
  int seek(int64 offset, int whence, u64* reached);
  // The file's size from the system (its end, for devices too).
  int findEnd(u64* end);

  char m_path[kofiPathBufferSize] = {};
  int m_fd = -1;
  u64 m_position = 0;
  bool m_sequential = false;
  int m_writable = 0;
  int m_deleteOnClose = 0;
};

#endif  // CUNIX_FILE_STREAM_H
