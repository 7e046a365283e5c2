// ITempFile: the catalog engine's temporary file, in which searches, sorts
// and collections keep scratch structures that may outgrow memory: record-ID
// lists, indexes and 32-bit arrays. Each structure lives in a logical file of
// its own, which goes again at the structure's last release. Users take the
// file's read/write lock around their work with the structures.
//
// Results: 0, or kcomFailure with the error recorded. The slot order below
// is the interface's contract.

#ifndef I_TEMP_FILE_H
#define I_TEMP_FILE_H

#include "IUnknown.h"

class CFileInt32Array;
class IIDList;
class IIntegerIndex;
class ILongIntegerIndex;
class IRealIndex;
class IStringIndex;
class IUnsortedIDList;

// {60A12E1F-0865-4D5B-A893-78E46A4DF147}
inline constexpr _GUID IID_ITempFile = {0x60A12E1F, 0x0865, 0x4D5B, {0xA8, 0x93, 0x78, 0xE4, 0x6A, 0x4D, 0xF1, 0x47}};

class ITempFile : public IUnknown {
 public:
  // An empty sorted list, from the file's pool of recycled lists.
  virtual tResultCode createIDListFile(IIDList** list) = 0;
  virtual tResultCode createUnsortedIDListFile(IUnsortedIDList** list) = 0;
  virtual tResultCode createIntegerIndexFile(IIntegerIndex** index) = 0;
  virtual tResultCode createLongIntegerIndexFile(ILongIntegerIndex** index) = 0;
  virtual tResultCode createStringIndexFile(IStringIndex** index) = 0;
  virtual tResultCode createRealIndexFile(IRealIndex** index) = 0;
  // Whether the volume of the file has room for `bytes` more; a negative
  // count asks for the growth the file may still need. Fails with 2017 when
  // the room is missing.
  virtual tResultCode checkTempSpace(int bytes) = 0;
  virtual tResultCode readLock() = 0;
  virtual tResultCode readUnlock() = 0;
  virtual tResultCode writeLock() = 0;
  virtual tResultCode writeUnlock(int success, const char* sourceFile, int line) = 0;
  // The array has one reference for the caller (CFileInt32Array.h).
  virtual tResultCode createInt32ArrayFile(CFileInt32Array** array) = 0;

 protected:
  ~ITempFile() = default;
};

// The operations as X(name, parameters, arguments), in slot order, for
// classes that declare and forward them in one go.
// clang-format off
#define ITEMPFILE_OPERATIONS(X)                                                          \
  X(createIDListFile, (IIDList** list), (list))                                          \
  X(createUnsortedIDListFile, (IUnsortedIDList** list), (list))                          \
  X(createIntegerIndexFile, (IIntegerIndex** index), (index))                            \
  X(createLongIntegerIndexFile, (ILongIntegerIndex** index), (index))                    \
  X(createStringIndexFile, (IStringIndex** index), (index))                              \
  X(createRealIndexFile, (IRealIndex** index), (index))                                  \
  X(checkTempSpace, (int bytes), (bytes))                                                \
  X(readLock, (), ())                                                                    \
  X(readUnlock, (), ())                                                                  \
  X(writeLock, (), ())                                                                   \
  X(writeUnlock, (int success, const char* sourceFile, int line), (success, sourceFile, line)) \
  X(createInt32ArrayFile, (CFileInt32Array** array), (array))
// clang-format on

#endif  // I_TEMP_FILE_H
