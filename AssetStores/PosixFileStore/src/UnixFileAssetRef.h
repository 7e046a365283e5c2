// CUnixFileAssetRef: the stored form of one file of the local file system,
// kept by catalogs in their asset-reference field. It saves itself as a
// record pack (the byte layout is in doc/mac_companions.md) and turns
// itself back into a POSIX file access.

#ifndef UNIX_FILE_ASSET_REF_H
#define UNIX_FILE_ASSET_REF_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetRef.h"
#include "intf_IOptions.h"

class CFileSharingInfo;
class CUnixFileAssetAccess;
class CXString;

// Base error of a reference that holds no path yet.
constexpr int kUnixFileErrorEmptyReference = 51012;

// This machine's host name; 0 when it cannot be read.
int getHostName(CXString* name);

// A new record pack of a reference: {"Srvr" (this machine's host name),
// "User" when `user` is given, "Unix" when `unixPath` is given (its bytes,
// type "text"), "Locl" (`text`)}. Fails (0, nothing recorded) when the host
// name cannot be read or an item cannot be stored.
int createUnixRefPack(const CXString* user, const char* unixPath, const CXString& text, unsigned char*** out);

class CUnixFileAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // REQUIRES: `sharing` (may be null) outlives the reference.
  CUnixFileAssetRef(IOptions* options, CFileSharingInfo* sharing);
  ~CUnixFileAssetRef() override;
  CUnixFileAssetRef(const CUnixFileAssetRef&) = delete;
  CUnixFileAssetRef& operator=(const CUnixFileAssetRef&) = delete;
  void OnFinalRelease() override;

  // A new pack {"Srvr", "Unix", "Locl"} for the file system's 8-bit path,
  // or {"Srvr", "Locl"} for a UTF-16 one, replaces the old pack; on
  // failure (0x80000008) the old pack is kept.
  tResultCode setPathname(const char* path);
  tResultCode setPathname(const unsigned short* path);
  // The "Locl" text as a new string.
  tResultCode getPathname(unsigned short** path);

  tResultCode saveToStream(IDataStream* stream);
  // Any valid pack is taken; what it lacks shows only when it is resolved.
  tResultCode loadFromStream(IDataStream* stream);
  tResultCode getDisplayString(unsigned short** label, unsigned short** text);
  tResultCode getAccess(IAssetAccess** out);

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

  ORVAN_BEGIN_INTERFACE_PART(IUnixFileAssetRef, IUnixFileAssetRef)
  tResultCode getPathname(unsigned short** path) override;
  tResultCode setPathname(unsigned short* path) override;
  ORVAN_END_INTERFACE_PART(IUnixFileAssetRef)

 private:
  // Makes the pack a new one of the host name, `unixPath` when given and
  // `text`.
  tResultCode replacePack(const char* unixPath, const class CXString& text);
  // The "Unix" path when it is a text item that fits the path buffer.
  bool unixPath(char* buffer, unsigned size);
  // In a server process, the file named `name` in the server's assets
  // folder for a reference marked as a server asset ("IsSA").
  tResultCode getServerAsset(const CXString& name, CUnixFileAssetAccess* access);

  CInterfacePtr<IOptions> m_options;
  unsigned char** m_pack = nullptr;
  CFileSharingInfo* const m_sharing;
};

#endif  // UNIX_FILE_ASSET_REF_H
