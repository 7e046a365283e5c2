// IOptionsMgrServer: what the options store offers beside IOptionsMgr to
// code of its own process (a server's store; its client proxy does not
// answer it): writing what is unsaved, the files and folders of the
// options, the merging of shared sets, user and role folders, copying user
// settings and the backup of the options.

#ifndef I_OPTIONS_MGR_SERVER_H
#define I_OPTIONS_MGR_SERVER_H

#include "IUnknown.h"

class CXString;
class IFileRef;
class IPack;
class IUserInfo;

// {9DA2216E-AFFC-4604-AE98-AF74B96A2C23}
inline constexpr _GUID IID_IOptionsMgrServer = {
    0x9DA2216E, 0xAFFC, 0x4604, {0xAE, 0x98, 0xAF, 0x74, 0xB9, 0x6A, 0x2C, 0x23}};

// What a merge does with an incoming set whose name a stored set has.
enum tHandleDuplicatesMode : int {
  // The stored set stays; the incoming one is dropped.
  kKeepStoredSet = 0,
  // The incoming set takes the stored one's place, keeping its 'IDEF'.
  kReplaceStoredSet = 1,
  // Both stay: the incoming set gets the first free name "<name> <n>".
  kKeepBothSets = 2,
};

// Every operation returns 0 on success and a failing result code
// (0x80000008) otherwise.
class IOptionsMgrServer : public IUnknown {
 public:
  // Writes every change not yet written to the option files.
  virtual tResultCode close() = 0;
  // A new reference to the file `fileName` (the folder itself for an empty
  // name) in the server's options folder ("Server" inside the options
  // folder, made when missing) when `server` is non-zero, else in the
  // options folder of the user of that UID.
  virtual tResultCode getOptionsFileRef(const CXString& userUID, const CXString& fileName, int server,
                                        IFileRef** ref) = 0;
  // Adds the shared sets of an option-pack file or of a pack to the
  // server's.
  virtual tResultCode mergeSharedSetsFromPath(const CXString& path, tHandleDuplicatesMode mode) = 0;
  virtual tResultCode mergeSharedSetsFromPack(IPack* sets, tHandleDuplicatesMode mode) = 0;
  // The options of one user copied to another; a user's options and
  // folder removed.
  virtual tResultCode duplicateUser(const CXString& sourceUID, const CXString& targetUID) = 0;
  virtual tResultCode deleteUser(const CXString& userName) = 0;
  // The folder of a role's options. Deleting keeps a folder that holds
  // anything but hidden entries; renaming keeps both folders when the new
  // one exists. Both succeed when there is nothing to do.
  virtual tResultCode createRoleDirectory(const CXString& roleUID) = 0;
  virtual tResultCode deleteRoleDirectory(const CXString& roleUID) = 0;
  virtual tResultCode renameRoleDirectory(const CXString& oldRoleUID, const CXString& newRoleUID) = 0;
  // Copies the settings of the user `sourceUID` to the users of the UIDs
  // in `targetUIDs`, for `caller`.
  virtual tResultCode setUserSettings(IUserInfo* caller, const CXString& sourceUID, IPack* targetUIDs) = 0;
  // Writes what is unsaved, then archives the options folder as `zipName`
  // in `destinationFolder`.
  virtual tResultCode backup(IFileRef* destinationFolder, const CXString& zipName) = 0;

 protected:
  ~IOptionsMgrServer() = default;
};

#endif  // I_OPTIONS_MGR_SERVER_H
