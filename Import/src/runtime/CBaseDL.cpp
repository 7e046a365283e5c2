// The data loader with its own cursor and typed reads (CBaseDL.h).

#include "CBaseDL.h"

#include <climits>
#include <cstring>

#include "ValueHelpers.h"
#include "uerErrors.h"

// The cursor points into the buffer that the base class gives up here, so it must not outlive it.
int CBaseDL::closeStream() {
  m_cursor = nullptr;
  return CDataLoading::closeStream();
}

// The overloads that take a cursor do the work; this class passes them its own m_cursor, which
// they move.
int CBaseDL::openStream(IAssetAccess* access, unsigned reserve, unsigned bufferSize) {
  return openStream(access, &m_cursor, reserve, bufferSize);
}

int CBaseDL::setStream(IDataStream* stream, unsigned reserve, unsigned bufferSize) {
  return setStream(stream, &m_cursor, reserve, bufferSize);
}

int CBaseDL::setData(unsigned char* data, unsigned size, int ownsData) {
  return setData(data, size, &m_cursor, ownsData);
}

unsigned long long CBaseDL::getPos() { return getPos(&m_cursor); }

int CBaseDL::setPos(const unsigned long long& pos) { return setPos(pos, &m_cursor); }

int CBaseDL::read(void* data, const unsigned long long& length) { return read(&m_cursor, data, length); }

// Swaps only after a complete read, so a failed one never leaves reversed bytes behind.
template <class T>
int CBaseDL::readSwapped(T* value, int swap) {
  if (!read(value, sizeof(T))) return 0;
  if (swap) swapInPlace(value);
  return 1;
}

int CBaseDL::readUInt64(unsigned long long* value, int swap) { return readSwapped(value, swap); }
int CBaseDL::readUInt32(unsigned* value, int swap) { return readSwapped(value, swap); }
int CBaseDL::readUInt16(unsigned short* value, int swap) { return readSwapped(value, swap); }
int CBaseDL::readUInt8(unsigned char* value) { return read(value, 1); }
int CBaseDL::readInt64(long long* value, int swap) { return readSwapped(value, swap); }
int CBaseDL::readInt32(int* value, int swap) { return readSwapped(value, swap); }
int CBaseDL::readInt16(short* value, int swap) { return readSwapped(value, swap); }
int CBaseDL::readInt8(signed char* value) { return read(value, 1); }
// A double's bytes are reversed as bytes: converted to an integer it would
// lose them.
int CBaseDL::readFloat64(double* value, int swap) {
  if (!read(value, sizeof *value)) return 0;
  if (swap) swapFloat64Array(value, 1);
  return 1;
}

// The first three members are integers and are swapped one by one; Data4 is a byte array and keeps
// its order. The parts gather in a local value, so *guid changes only when all of them were read.
int CBaseDL::readGUID(_GUID* guid, int swap) {
  // A GUID cut off by the end of the data leaves the cursor where it was.
  unsigned long long size = 0;
  if (!getSize(&size)) return 0;
  if (size - getPos() < sizeof(_GUID)) return uerNoError(2016);
  _GUID value;
  if (!readSwapped(&value.Data1, swap) || !readSwapped(&value.Data2, swap) || !readSwapped(&value.Data3, swap) ||
      !read(value.Data4, sizeof value.Data4)) {
    return 0;
  }
  *guid = value;
  return 1;
}

int CBaseDL::skipBytes(const unsigned long long& count) { return skipBytes(&m_cursor, count); }

int CBaseDL::hasEndReached() { return hasEndReached(&m_cursor); }

// The pointer leads into the window buffer and holds only until the next call that loads, moves or
// closes. How many bytes may be read from it is settled by loadData.
int CBaseDL::getDataPtr(unsigned char** out) {
  *out = m_cursor;
  return m_cursor ? 1 : 0;
}

// The return value tells whether a comparison was possible, *equal how it came out. With 3 bytes
// left and a length of 8 it returns 0 and reports no error, because the size is checked before
// loadData is called. The position in the data does not change.
int CBaseDL::startsWith(const void* bytes, unsigned length, int* equal) {
  *equal = 0;
  unsigned bufferSize = 0;
  getBufferSize(&bufferSize);
  unsigned long long size = 0;
  if (!m_cursor || bufferSize < length || !getSize(&size) || size - getPos() < length || !loadData(length)) return 0;
  *equal = std::memcmp(m_cursor, bytes, length) == 0;
  return 1;
}

int CBaseDL::loadData(unsigned count) { return loadData(&m_cursor, count); }

// The test against UINT_MAX keeps index + 1 from wrapping to 0. m_cursor is read after loadData,
// which may have moved it. A byte that cannot be loaded reads as 0, just like a real zero byte.
unsigned char CBaseDL::operator[](unsigned index) {
  return index < UINT_MAX && loadData(index + 1) ? m_cursor[index] : 0;
}
