// CDBMirrorManager: the process-wide manager behind which the installed
// handler mirrors catalogs: lists of mirrors, start and stop, the change
// stream of a mirrored catalog (every call names the catalog by its
// mirroring ID, 'CUID' of its mirroring settings) and the rebuild of a
// catalog from its mirror.
//
// The manager does no work of its own: the host process installs one
// handler, while no request can reach the manager (nothing is locked), and
// every request is forwarded to it on the caller's thread. Without a
// handler the list request answers a new empty list pack and every other
// request fails with error 37. Results are success flags; a handler answers
// non-zero for success.

#ifndef DB_MIRROR_MANAGER_H
#define DB_MIRROR_MANAGER_H

#include "CXString.h"
#include "IDatabase.h"
#include "IPack.h"

// The kind of a mirrored entry.
enum tMirrorTableType : int32 {
  kMirrorMasterTableEntry = 0,  // named by the master-table entry
  kMirrorMiscTableEntry = 1,    // "Prefs" or "Categories"
  kMirrorRecord = 2,            // a record of the named table, by ID
};

class CDBMirrorHandler {
 public:
  // The manager now holds the handler, or no longer does.
  virtual void addRef() = 0;
  virtual void release() = 0;
  // Never called by the manager.
  virtual void reserved1() = 0;
  virtual void reserved2() = 0;
  virtual int getMirrors(IPack** list) = 0;
  virtual int getClassName(const _GUID& classID, CXString* name) = 0;
  virtual int getResourceData(const _GUID& classID, const CXString& className, IPack** data) = 0;
  virtual int startMirroring(const _GUID& catalogMirrorID, const _GUID& mirrorModuleID, IPack* configuration,
                             int flag) = 0;
  virtual int stopMirroring(const _GUID& catalogMirrorID, int flag) = 0;
  virtual int getMirroringInfo(const _GUID& catalogMirrorID, IPack** info) = 0;
  virtual int addTableEntry(const _GUID& catalogMirrorID, tMirrorTableType kind, const CXString& name, int recordID,
                            IPack* data) = 0;
  virtual int updateTableEntry(const _GUID& catalogMirrorID, tMirrorTableType kind, const CXString& name,
                               int recordID, IPack* data) = 0;
  virtual int deleteTableEntry(const _GUID& catalogMirrorID, tMirrorTableType kind, const CXString& name,
                               int recordID) = 0;
  virtual int prepareMirroringFinished(const _GUID& catalogMirrorID, int succeeded) = 0;
  virtual int rebuild(const _GUID& mirrorID, IPack* settings, IDBRebuild* target) = 0;

 protected:
  virtual ~CDBMirrorHandler() = default;
};

class CDBMirrorManager {
 public:
  // The one instance, made when the library loads; never fails.
  static CDBMirrorManager* getInstance();

  // Installs the handler in place of any other (always 1); it must not be
  // null.
  virtual int installDBMirrorHandler(CDBMirrorHandler* handler) = 0;
  // Removes the handler when it is the installed one (always 1).
  virtual int uninstallDBMirrorHandler(CDBMirrorHandler* handler) = 0;
  // The list of mirrors; the request is not passed on.
  virtual int getMirrors(IPack* request, IPack** list) = 0;
  // Request 'CLDt' {'CLUI' class ID}; reply {'CLAN' class name}.
  virtual int getClassName(IPack* request, IPack** reply) = 0;
  // Request 'CLDt' {'CLUI' class ID, 'CLAN' class name}.
  virtual int getResourceData(IPack* request, IPack** reply) = 0;
  // The catalog's mirroring ID, the mirroring module and its configuration.
  virtual int startMirroring(const _GUID& catalogMirrorID, const _GUID& mirrorModuleID, IPack* configuration,
                             int flag) = 0;
  virtual int stopMirroring(const _GUID& catalogMirrorID, int flag) = 0;
  // 'QuSz': the changes the mirror still has queued.
  virtual int getMirroringInfo(const _GUID& catalogMirrorID, IPack** info) = 0;
  // For records the table's name and the record ID; for the other kinds the
  // entry's name and 0.
  virtual int addTableEntry(const _GUID& catalogMirrorID, tMirrorTableType kind, const CXString& name, int recordID,
                            IPack* data) = 0;
  virtual int updateTableEntry(const _GUID& catalogMirrorID, tMirrorTableType kind, const CXString& name,
                               int recordID, IPack* data) = 0;
  virtual int deleteTableEntry(const _GUID& catalogMirrorID, tMirrorTableType kind, const CXString& name,
                               int recordID) = 0;
  // The outcome of a catalog's initial mirroring.
  virtual int prepareMirroringFinished(const _GUID& catalogMirrorID, int succeeded) = 0;
  // The handler rebuilds the catalog from its mirror through `target`.
  virtual int rebuild(const _GUID& mirrorID, IPack* settings, IDBRebuild* target) = 0;
  virtual ~CDBMirrorManager() = default;
};

#endif  // DB_MIRROR_MANAGER_H
