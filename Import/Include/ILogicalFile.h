// ILogicalFile: one logical file of an engine file (IPhysicalFile.h) as a
// byte-addressed, growable file of 32768-byte pages read and written
// through the file's page cache. Handed out by ILogicalFileMgr.
//
// Results: 0, or kcomFailure with the error recorded. The operations marked
// "always 0" cannot fail. Engine errors: 8015 a range past the end, 8018
// the logical file was removed, 8042 the file is not open for writing,
// 8010 a move before offset 0. The slot order is the interface's contract.

#ifndef I_LOGICAL_FILE_H
#define I_LOGICAL_FILE_H

#include "IPhysicalFile.h"

class CXString;

// {2AD470D1-31AF-11D2-8CB0-0000C000CDD3}
inline constexpr _GUID IID_ILogicalFile = {
    0x2AD470D1, 0x31AF, 0x11D2, {0x8C, 0xB0, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class ILogicalFile : public IUnknown {
 public:
  virtual tResultCode readBytes(unsigned char* buffer, unsigned long long offset, int length) = 0;
  // Grows the file as needed.
  virtual tResultCode writeBytes(const unsigned char* buffer, unsigned long long offset, int length) = 0;
  // Moves `length` bytes at `offset` by `distance` (either sign); source
  // and destination may overlap. Grows the file as needed.
  virtual tResultCode copyBytes(unsigned long long offset, unsigned long long length, long long distance) = 0;
  // A cached page below the size, with one reference for the caller.
  virtual tResultCode getPage(unsigned page, tPageAccess access, CCachePage** result) = 0;
  virtual tResultCode getSize(unsigned* pages) = 0;
  virtual tResultCode setSize(unsigned pages) = 0;
  // Always 0.
  virtual tResultCode getPageSize(int* bytes) = 0;
  virtual tResultCode haveByteSwapping(int* swapped) = 0;
  virtual tResultCode dump(CXString text) = 0;
  virtual tResultCode flushAllPages() = 0;
  virtual tResultCode isRepairing(int* repairing) = 0;
  // Always 0.
  virtual tResultCode getLogicalFileManager(ILogicalFileMgr** manager) = 0;
  virtual tResultCode getLogicalFileNumber(int* lf) = 0;

 protected:
  ~ILogicalFile() = default;
};

#endif  // I_LOGICAL_FILE_H
