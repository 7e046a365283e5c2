// CBaseDL: the buffered data loader of CDataLoading.h with a cursor of its
// own, and typed reads at it for the format filters: integers of 8 to 64
// bits, doubles and GUIDs, in either byte order.
//
// Each operation passes the loader's own cursor to the CDataLoading
// operation of the same name and answers as that one does. The cursor is
// null while the loader is closed. A typed read with `swap` non-zero
// reverses the bytes after reading, for data in the byte order opposite to
// the host's.

#ifndef CBASE_DL_H
#define CBASE_DL_H

#include "CDataLoading.h"

class CBaseDL : public CDataLoading {
 public:
  using CDataLoading::getPos;
  using CDataLoading::hasEndReached;
  using CDataLoading::loadData;
  using CDataLoading::openStream;
  using CDataLoading::read;
  using CDataLoading::setData;
  using CDataLoading::setPos;
  using CDataLoading::setStream;
  using CDataLoading::skipBytes;

  // Also clears the cursor.
  int closeStream() override;

  virtual int openStream(IAssetAccess* access, unsigned reserve, unsigned bufferSize);
  virtual int setStream(IDataStream* stream, unsigned reserve, unsigned bufferSize);
  virtual int setData(unsigned char* data, unsigned size, int ownsData);
  virtual unsigned long long getPos();
  virtual int setPos(const unsigned long long& pos);
  virtual int read(void* data, const unsigned long long& length);
  virtual int readUInt64(unsigned long long* value, int swap);
  virtual int readUInt32(unsigned* value, int swap);
  virtual int readUInt16(unsigned short* value, int swap);
  virtual int readUInt8(unsigned char* value);
  virtual int readInt64(long long* value, int swap);
  virtual int readInt32(int* value, int swap);
  virtual int readInt16(short* value, int swap);
  virtual int readInt8(signed char* value);
  // A 32-bit word and two 16-bit words, each swapped as asked, then eight
  // bytes as they lie.
  virtual int readGUID(_GUID* guid, int swap);
  virtual int readFloat64(double* value, int swap);
  virtual int skipBytes(const unsigned long long& count);
  virtual int hasEndReached();
  // The cursor itself, for direct access to loaded bytes; 0 when closed.
  virtual int getDataPtr(unsigned char** out);
  // When the buffer holds at least `length` bytes and that many are left,
  // *equal tells whether the next `length` bytes equal `bytes`, and 1;
  // otherwise *equal is 0, the answer 0, and no error is recorded. The
  // cursor's position does not change.
  virtual int startsWith(const void* bytes, unsigned length, int* equal);
  virtual int loadData(unsigned count);

  // The byte at cursor + `index`, after loading `index` + 1 bytes; 0 when
  // they cannot be loaded.
  unsigned char operator[](unsigned index);

 private:
  // Reads sizeof(T) bytes, reversed when `swap` is set.
  template <class T>
  int readSwapped(T* value, int swap);

  unsigned char* m_cursor = nullptr;
};

#endif  // CBASE_DL_H
