// IOptionsMgr: the options store, the trees of option packs of the users
// and the server, read and written by option path (CUtils.h). The local
// store (CLSID_OptionsMgr) is made by the first local session and held by
// the class library (CVelmora::g_pIOptionsMgr); a remote session reaches
// the server's through a client proxy with the same interface. The store
// itself comes with the options subsystem.

#ifndef I_OPTIONS_MGR_H
#define I_OPTIONS_MGR_H

#include "IUnknown.h"

class CXString;
class IPack;

// {5DE39344-9027-40B0-815E-2A02C9948331}
inline constexpr _GUID CLSID_OptionsMgr = {
    0x5DE39344, 0x9027, 0x40B0, {0x81, 0x5E, 0x2A, 0x02, 0xC9, 0x94, 0x83, 0x31}};
// {A9316F95-668E-4928-A276-7E5A362EBE5D}
inline constexpr _GUID IID_IOptionsMgr = {0xA9316F95, 0x668E, 0x4928, {0xA2, 0x76, 0x7E, 0x5A, 0x36, 0x2E, 0xBE, 0x5D}};

// Every operation returns 0 on success and kcomFailure on failure.
class IOptionsMgr : public IUnknown {
 public:
  // The pack at an option path, with one reference for the caller.
  virtual tResultCode loadOptionsPack(const CXString& path, IPack** pack) = 0;
  // Stores the pack at the path and tells the path's listeners.
  virtual tResultCode saveOptionsPack(const CXString& path, IPack* pack) = 0;
  // The user's whole options tree.
  virtual tResultCode loadUserOptions(IPack** pack) = 0;
  virtual tResultCode saveUserLRUs(IPack* lruPack) = 0;

  // Named sets of a set-list key, in the server part (`toServer` non-zero)
  // or the user's own list. A new or copied set gets its name in 'SNam',
  // 'IDEF' 0 and no 'ExpD'; a name already used fails with error 504 and a
  // missing right with error 27. Listeners are told of each change.
  virtual tResultCode copyUserSet(int listKey, const CXString& from, const CXString& to, int toServer) = 0;
  // Renames the user's own set of that name, else the server's.
  virtual tResultCode renameUserSet(int listKey, const CXString& oldName, const CXString& newName) = 0;
  // Deletes the user's own set of that name if there is one, otherwise the
  // server's.
  virtual tResultCode deleteUserSet(int listKey, const CXString& name) = 0;
  virtual tResultCode newUserSetFromPack(int listKey, const CXString& name, int toServer, IPack* pack) = 0;

 protected:
  ~IOptionsMgr() = default;
};

#endif  // I_OPTIONS_MGR_H
