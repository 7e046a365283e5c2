// CTempFileInfo: what a video reader and the temporary-file operations
// (TmpFileHandling.h) hand each other about an extracted file: its access,
// the hash code of its bytes and its length. tTmpFileSettings is the pair a
// caller keeps (with a shot reference, say) to find the file again later.

#ifndef IMPORT_VIDEO_TEMP_FILE_INFO_H
#define IMPORT_VIDEO_TEMP_FILE_INFO_H

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "OrvanTypes.h"

struct tTmpFileSettings {
  u32 hashCode = 0;
  u64 dataLength = 0;
};

// Copies share the access.
class CTempFileInfo {
 public:
  CTempFileInfo() = default;
  CTempFileInfo(const CTempFileInfo& other) = default;
  CTempFileInfo& operator=(const CTempFileInfo& other) = default;

  void setHashCode(u32 code) { m_hashCode = code; }
  // Fails when the code is 0 (unknown).
  int getHashCode(u32* code) const;
  void setDataLength(const u64& length) { m_dataLength = length; }
  // Fails when the length is 0 (unknown).
  int getDataLength(u64* length) const;
  // Keeps a reference of its own to `access`, in place of any earlier one.
  void setTempFileAssetAccess(IAssetAccess* access) { m_access = access; }
  // A new reference for the caller; fails when there is no access.
  int getTempFileAssetAccess(IAssetAccess** out) const;
  // The access without a new reference (null when there is none).
  IAssetAccess* peekAssetAccess() const { return m_access; }
  // Clears the access, the code and the length.
  void reset();

 private:
  CInterfacePtr<IAssetAccess> m_access;
  u32 m_hashCode = 0;
  u64 m_dataLength = 0;
};

#endif  // IMPORT_VIDEO_TEMP_FILE_INFO_H
