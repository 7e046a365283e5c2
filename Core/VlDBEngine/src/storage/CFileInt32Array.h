// CFileInt32Array: a growable array of signed 32-bit integers for scratch
// work in temporary engine files. It keeps up to 1024 values in memory and
// moves to its logical file (CAbstractFile.h) beyond that, where value i
// occupies bytes 4i to 4i + 3 in the host's byte order (the array never
// lies in a catalog). The array has no header.
//
// Results: 1 on success, 0 with the error raised. No lock: the physical
// file's lock is the caller's to hold.

#ifndef CFILE_INT32_ARRAY_H
#define CFILE_INT32_ARRAY_H

#include "storage/CAbstractFile.h"
#include "CObjectHeap.h"

class CFileInt32Array : public virtual CObjectHeap, public CAbstractFile {
 public:
  static constexpr unsigned kMemoryValues = 1024;

  // A new array in a new logical file of `manager` (*lf its number), with
  // one reference for the caller.
  static int newObject(ILogicalFileMgr* manager, int* lf, CFileInt32Array** out);

  CFileInt32Array();
  // With remove on release, removes the logical file.
  ~CFileInt32Array() override;

  int initialize(ILogicalFileMgr* manager, int* lf);
  int initialWrite() override { return 1; }
  int initialRead() override { return 1; }

  int getCount(int* count);
  // *index (may be null): the new value's index.
  int appendValue(int value, int* index);
  // An index at or beyond the count raises the base error 6.
  int getValueAt(unsigned index, int* value);
  int setValueAt(unsigned index, int value);
  // Makes the count at least `n`; the values added are not initialised.
  int ensureCapacity(unsigned n);
  // Adds 1 to every value >= v.
  int incrementValuesGreaterEqual(int v);
  // The logical file goes when the array is reset or destroyed.
  int removeOnRelease();
  // Count 0; with remove on release, the logical file goes too.
  void reset() override;

 private:
  int inFileMode() const { return m_count > kMemoryValues ? 1 : 0; }
  // Writes the first `count` memory values to the start of the file.
  int spillToFile(unsigned count);
  int checkIndex(unsigned index) const;
  int incrementInFile(int v);
  void removeIfAsked();

  int m_removeOnRelease = 0;
  unsigned m_count = 0;
  int m_values[kMemoryValues] = {};
};

#endif  // CFILE_INT32_ARRAY_H
