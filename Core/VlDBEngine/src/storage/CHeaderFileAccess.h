// CHeaderFileAccess: what the header area of an engine file (the super
// record, CSuperPage.h, and the page maps, CPageMaps.h) asks of the physical
// file that holds it. The physical file implements it; tests stand in for it
// with a file over memory.
//
// Every operation returns 1 on success and 0 on failure, with the error
// raised in the calling thread.

#ifndef CHEADER_FILE_ACCESS_H
#define CHEADER_FILE_ACCESS_H

#include <source_location>

#include "OrvanTypes.h"

class CXString;

class CHeaderFileAccess {
 public:
  virtual ~CHeaderFileAccess() = default;

  // `length` bytes at file offset `offset`; a range past the end of the
  // file fails.
  virtual int readBytes(void* buffer, u64 offset, u32 length) = 0;
  virtual int writeBytes(const void* buffer, u64 offset, u32 length) = 0;
  // The file's size in bytes; setting it adds or removes whole pages.
  virtual int getFileSize(u64* bytes) = 0;
  virtual int setFileSize(u64 bytes) = 0;
  // Forces the file to disk (a journaled file is forced by its commits).
  virtual int sync() = 0;
  // The file's name for error texts; "???" when it cannot be had.
  virtual void getName(CXString* name) = 0;
  // Writes back and drops the cached copy of page `index` of logical file
  // `lf`, if there is one, before the page moves to another physical page.
  virtual int flushAndReleaseCachePage(int lf, u32 index) = 0;
  // 1 when the file was opened for writing.
  virtual int getWritePerm() = 0;
  // Switches the redo journal on or off.
  virtual int useJournaling(int on) = 0;
};

// Raises engine error `number` with the name of `file` as its parameter
// ("???" without a file), at the caller's source position; returns 0.
int dbeRaiseForFile(CHeaderFileAccess* file, int number,
                    const std::source_location& where = std::source_location::current());

#endif  // CHEADER_FILE_ACCESS_H
