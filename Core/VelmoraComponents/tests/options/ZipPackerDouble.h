// The asset-store manager that the tests of the backups give the local
// session's application environments: native file accesses by path and,
// on its module shelf under CLSID_ZipPacker, a ZIP packer that writes real
// archives (libzip), so that a test reads what a backup packed with the
// system's unzip.

#ifndef VELMORACOMPONENTS_TESTS_ZIP_PACKER_DOUBLE_H
#define VELMORACOMPONENTS_TESTS_ZIP_PACKER_DOUBLE_H

#include <atomic>
#include <string>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "FilterMgrStub.h"
#include "IAssetProcessor.h"
#include "IPlugInModule.h"
#include "SessionFakes.h"

class IAssetStoreMgrSource;

// With the parameter text's "ZipFile" item as the archive's name in the
// destination folder, adds every asset under its name in its container;
// an archive of that name keeps its entries. 0, or 0x80000008 when the
// archive cannot be written or `fails` is set (then nothing is written).
class ZipPackerDouble : public CStackCounted<IPlugInModule>, public IAssetPackaging {
 public:
  ZipPackerDouble() : CStackCounted(IID_IPlugInModule) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return CStackCounted::AddRef(); }
  u32 Release() override { return CStackCounted::Release(); }

  tResultCode initialize(IUnknown*, IOptions*) override { return kcomSuccess; }
  tResultCode getUIName(unsigned, unsigned short**) override { return kcomNotImplemented; }
  tResultCode getVersion(unsigned*) override { return kcomNotImplemented; }
  tResultCode showAboutDialog() override { return kcomNotImplemented; }
  tResultCode hasSetup() override { return kcomFailure; }
  tResultCode showSetupDialog(int*) override { return kcomNotImplemented; }

  tResultCode packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters, IAssetAccess* destination, int mode,
                            IProgressSDK* progress, int* flag, IAssetAccess** result) override;

  std::atomic<bool> fails{false};
  // The archive paths written, in order.
  std::vector<std::string> archives;
};

class BackupAssetStoreMgr : public CStackCounted<CAssetStoreMgrStub> {
 public:
  BackupAssetStoreMgr() : CStackCounted(IID_IAssetStoreMgr) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  tResultCode initialize(IFilterMgr*, IOptions*, IConnectionManager*, IUserInfo*) override { return kcomSuccess; }
  tResultCode close() override { return kcomSuccess; }
  // A file or folder access that answers IUnixFileAssetAccess2 with the
  // path; its name in its container is the path's last part.
  tResultCode createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** access) override;
  // The packer while `hasPacker`; otherwise the base library's "not found"
  // error is recorded, as a manager records it.
  tResultCode getModule(const _GUID& id, IPlugInModule** module) override;

  std::atomic<bool> hasPacker{true};
  ZipPackerDouble packer;

 private:
  class Filters : public CStackCounted<CFilterMgrStub> {
   public:
    Filters() : CStackCounted(IID_IFilterMgr) {}
    tResultCode close() override { return kcomSuccess; }
  } m_filters;
};

// In a started class library: the manager of every application environment
// of the local session made while this lasts, in place of the components
// module's. The session's environments are let go when it ends.
class ServedBackupAssetStoreMgr {
 public:
  ServedBackupAssetStoreMgr();
  ~ServedBackupAssetStoreMgr();
  ServedBackupAssetStoreMgr(const ServedBackupAssetStoreMgr&) = delete;
  ServedBackupAssetStoreMgr& operator=(const ServedBackupAssetStoreMgr&) = delete;

  BackupAssetStoreMgr manager;

 private:
  IAssetStoreMgrSource* m_source = nullptr;
};

// The entry names of the ZIP archive at `path` (unzip's listing), after
// `unzip -t` found it sound; empty, with a test failure, otherwise.
std::vector<std::string> zipEntries(const std::string& path);
// The content of one entry.
std::string zipEntryText(const std::string& path, const std::string& entry);

#endif  // VELMORACOMPONENTS_TESTS_ZIP_PACKER_DOUBLE_H
