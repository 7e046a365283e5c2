// IRemoteFileManager: the catalog server's folder tree as a client sees it
// (IServerDatabases::getRemoteFileManager): the server's platform, its
// volumes, folder listings with selected details, its current folder, and
// folders made under a unique name, deleted and renamed. The server serves
// only paths inside its volumes, and shapes folders only for an
// administrator.
//
// Listings and volumes are list packs of record packs; every text is a
// UTF-16 string item. Every operation returns 0, or kcomFailure
// (0x80000008) with the error recorded. The slot order below is the
// interface's contract.

#ifndef I_REMOTE_FILE_MANAGER_H
#define I_REMOTE_FILE_MANAGER_H

#include "FourCharCode.h"
#include "IUnknown.h"

class CXString;
class IPack;

// {A4DEC872-3E9C-4C3F-9066-396A7AAED6E8}: an identifier of this system's
// own, since none was handed down for the interface.
inline constexpr _GUID IID_IRemoteFileManager = {
    0xA4DEC872, 0x3E9C, 0x4C3F, {0x90, 0x66, 0x39, 0x6A, 0x7A, 0xAE, 0xD6, 0xE8}};

// Entry kinds ('FTyp'), also the bits of a listing's kinds mask and of the
// type of createFile.
inline constexpr unsigned krfmKindFile = 1;
inline constexpr unsigned krfmKindFolder = 2;

// The detail bits of a listing: the items each entry record then holds
// besides its name 'FNam'.
inline constexpr unsigned krfmDetailKind = 1;            // 'FTyp'
inline constexpr unsigned krfmDetailAttributes = 2;      // 'Attr': POSIX mode bits
inline constexpr unsigned krfmDetailCreationDate = 4;    // 'CrDa'
inline constexpr unsigned krfmDetailModificationDate = 8;  // 'MoDa'
inline constexpr unsigned krfmDetailAccessDate = 16;     // 'AcDa'
inline constexpr unsigned krfmDetailSize = 32;           // 'Size'

// The record items of listings, volumes and file information.
inline constexpr u32 krfmNameKey = "FNam"_4cc;
inline constexpr u32 krfmKindKey = "FTyp"_4cc;
inline constexpr u32 krfmAttributesKey = "Attr"_4cc;
inline constexpr u32 krfmCreationDateKey = "CrDa"_4cc;
inline constexpr u32 krfmModificationDateKey = "MoDa"_4cc;
inline constexpr u32 krfmAccessDateKey = "AcDa"_4cc;
inline constexpr u32 krfmSizeKey = "Size"_4cc;
inline constexpr u32 krfmVolumePathKey = "VPat"_4cc;

class IRemoteFileManager : public IUnknown {
 public:
  // 1: a POSIX server.
  virtual tResultCode getPlatform(unsigned* platform) = 0;
  // The entries of `folder` whose kind has a bit in `kinds`, each with the
  // details that `fields` asks for. `filter` does not change the listing.
  virtual tResultCode listFolder(const CXString& folder, unsigned fields, unsigned kinds, CXString& filter,
                                 IPack** entries) = 0;
  // Records of 'VPat', the volumes' paths.
  virtual tResultCode listVolumes(IPack** volumes) = 0;
  virtual tResultCode getCurrentFolder(CXString* folder) = 0;
  // Creates the folder `path`, or with a non-empty *newPath the first of
  // *newPath, "*newPath (2)", "*newPath (3)", ... that does not exist; the
  // path created comes back in *newPath (which may be null). Only type
  // krfmKindFolder is created.
  virtual tResultCode createFile(const CXString& path, unsigned type, unsigned flags, CXString* newPath) = 0;
  // Deletes the folder and all it holds.
  virtual tResultCode deleteFile(const CXString& path) = 0;
  virtual tResultCode renameFile(const CXString& path, const CXString& newPath) = 0;
  // A record with the path's kind 'FTyp'.
  virtual tResultCode getFileInfo(const CXString& path, IPack** info) = 0;

 protected:
  ~IRemoteFileManager() = default;
};

#endif  // I_REMOTE_FILE_MANAGER_H
