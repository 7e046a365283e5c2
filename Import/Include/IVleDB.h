// The catalog database object of the catalog engine as the engine's own
// callers reach it beyond IDatabase: IVleDB opens, creates and copies its
// catalog file, IVleDBSettings reports its usage and keeps its flush
// setting, IDatabaseStatistics its figures. The class IDs are those of the
// database object (stored in persistence packs, so they never change) and
// of the engine's database selector.
// Results: 0, or kcomFailure with the error recorded.

#ifndef I_VLE_DB_H
#define I_VLE_DB_H

#include "IUnknown.h"

class CMultiSorter;
class IDatabase;
class IDatabasePrivate;
class IFileRef;
class IPack;
class IProgress;

// {21AD9893-48CA-11D2-A7EF-0000C000CDD3}
inline constexpr _GUID CLSID_CDatabase_vle = {
    0x21AD9893, 0x48CA, 0x11D2, {0xA7, 0xEF, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {3AB9CAD0-430A-11D2-8CB2-0000C000CDD3}
inline constexpr _GUID CLSID_CDBSelector_vle = {
    0x3AB9CAD0, 0x430A, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

// {8E2FB540-4173-11D2-8CB2-0000C000CDD3}
inline constexpr _GUID IID_IVleDB = {0x8E2FB540, 0x4173, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {585A92C1-3B80-11D3-A796-0080AD783086}
inline constexpr _GUID IID_IVleDBSettings = {
    0x585A92C1, 0x3B80, 0x11D3, {0xA7, 0x96, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x86}};
// {A5F4CFF5-D329-49AA-8575-DCC819D3F7A5}
inline constexpr _GUID IID_IDatabaseStatistics = {
    0xA5F4CFF5, 0xD329, 0x49AA, {0x85, 0x75, 0xDC, 0xC8, 0x19, 0xD3, 0xF7, 0xA5}};

class IVleDB : public IUnknown {
 public:
  // Opens the existing catalog file at `path`.
  virtual tResultCode initFromPath(IFileRef* path, int isUsersCatalog) = 0;
  // A new catalog file at `target` restored from the backup file `backup`.
  virtual tResultCode initFromBackup(IFileRef* backup, IFileRef* target, IProgress* progress, int* canceled) = 0;
  // A new catalog file at `target` with the tables of `source`.
  virtual tResultCode cloneFrom(IDatabasePrivate* source, IFileRef* target) = 0;
  // A new catalog file at `target` with the tables and records of `source`.
  virtual tResultCode copyFrom(IDatabase* source, IFileRef* target, IProgress* progress, int* canceled) = 0;
  virtual tResultCode cloneTo(IFileRef* target) = 0;
  virtual tResultCode backup(IFileRef* target, IProgress* progress) = 0;
  // The path given at open or create, with a reference (may be none).
  virtual tResultCode getPath(IFileRef** path) = 0;
  // 0 catalog, 1 backup, 4 any other file, by the file's first four bytes.
  virtual tResultCode getFileType(IFileRef* file, unsigned* type) = 0;
  // From now on the catalog is read-only for this object.
  virtual tResultCode setReadOnly() = 0;
  virtual tResultCode prepareForImmediateShutdown() = 0;
  // The catalog file's format version; both 0 without a file.
  virtual tResultCode getDBVersion(unsigned* version, unsigned* subVersion) = 0;
  virtual tResultCode createMultiSorter(CMultiSorter** sorter) = 0;

 protected:
  ~IVleDB() = default;
};

class IVleDBSettings : public IUnknown {
 public:
  // The physical file's four figures for the logical files of the catalog.
  virtual tResultCode getMemoryUsage(unsigned* cacheKB, unsigned* fileCacheKB, unsigned* totalKB,
                                     unsigned* largestKB) = 0;
  // What a compress would reclaim and the free disk space, in KB.
  virtual tResultCode getDiskUsage(unsigned* reclaimableKB, unsigned* freeKB) = 0;
  virtual tResultCode getFlushImmediately(int* flush) = 0;
  virtual tResultCode setFlushImmediately(int flush) = 0;
  virtual tResultCode isReadOnly(int* readOnly) = 0;
  // Switches the catalog's redo journal on or off; kept in the catalog,
  // which opens with it again (its committed changes then survive a crash).
  virtual tResultCode useJournaling(int on) = 0;
  // On: every change is committed to disk before the call that made it
  // returns, rather than every few write sections. Not kept in the catalog.
  virtual tResultCode setCommitEveryWrite(int on) = 0;
  // On: the commits that the calling thread's changes would make are left
  // until it switches this off again, which then makes one commit of them
  // all (so that a thread storing many records commits them together);
  // the changes of other threads commit as before, and with them what the
  // deferring thread wrote so far. One thread at a time (8017 for a
  // second); off from any other thread changes nothing. Off fails when
  // that commit fails: the changes are then not on disk.
  virtual tResultCode deferCommitsOfThread(int on) = 0;

 protected:
  ~IVleDBSettings() = default;
};

class IDatabaseStatistics : public IUnknown {
 public:
  virtual tResultCode getStatisticsPack(IPack** statistics) = 0;
  virtual tResultCode enableStatistics(int enable) = 0;
  virtual tResultCode isStatisticsEnabled(int* enabled) = 0;

 protected:
  ~IDatabaseStatistics() = default;
};

#endif  // I_VLE_DB_H
