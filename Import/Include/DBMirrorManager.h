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

// The mirroring operations that manager and handler share, as
// X(name, parameters, arguments), in slot order:
// - startMirroring: the catalog's mirroring ID, the mirroring module and its
//   configuration, from the catalog's mirroring settings;
// - getMirroringInfo: 'QuSz', the changes the mirror still has queued;
// - addTableEntry, updateTableEntry, deleteTableEntry: for records the
//   table's name and the record ID, for the other kinds the entry's name
//   and 0;
// - prepareMirroringFinished: the outcome of a catalog's initial mirroring;
// - rebuild: the handler rebuilds the catalog from its mirror through
//   `target`.
// clang-format off
#define DB_MIRROR_OPERATIONS(X)                                                                                     \
  X(startMirroring, (const _GUID& catalogMirrorID, const _GUID& mirrorModuleID, IPack* configuration, int flag),    \
    (catalogMirrorID, mirrorModuleID, configuration, flag))                                                         \
  X(stopMirroring, (const _GUID& catalogMirrorID, int flag), (catalogMirrorID, flag))                               \
  X(getMirroringInfo, (const _GUID& catalogMirrorID, IPack** info), (catalogMirrorID, info))                        \
  X(addTableEntry, (const _GUID& catalogMirrorID, tMirrorTableType kind, const CXString& name, int recordID,        \
                    IPack* data), (catalogMirrorID, kind, name, recordID, data))                                    \
  X(updateTableEntry, (const _GUID& catalogMirrorID, tMirrorTableType kind, const CXString& name, int recordID,     \
                       IPack* data), (catalogMirrorID, kind, name, recordID, data))                                 \
  X(deleteTableEntry, (const _GUID& catalogMirrorID, tMirrorTableType kind, const CXString& name, int recordID),   \
    (catalogMirrorID, kind, name, recordID))                                                                        \
  X(prepareMirroringFinished, (const _GUID& catalogMirrorID, int succeeded), (catalogMirrorID, succeeded))          \
  X(rebuild, (const _GUID& mirrorID, IPack* settings, IDBRebuild* target), (mirrorID, settings, target))
// clang-format on
#define DB_MIRROR_DECLARE(name, parameters, arguments) virtual int name parameters = 0;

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
  DB_MIRROR_OPERATIONS(DB_MIRROR_DECLARE)

 protected:
  virtual ~CDBMirrorHandler() = default;
};

class CDBMirrorManager {
 public:
  // The one instance, made when the library loads; never fails.
  static CDBMirrorManager* getInstance();

  // Installs the handler in place of any other: 1, or 0 for a null one.
  virtual int installDBMirrorHandler(CDBMirrorHandler* handler) = 0;
  // Removes the handler when it is the installed one (always 1).
  virtual int uninstallDBMirrorHandler(CDBMirrorHandler* handler) = 0;
  // The list of mirrors; the request is not passed on.
  virtual int getMirrors(IPack* request, IPack** list) = 0;
  // Request 'CLDt' {'CLUI' class ID}; reply {'CLAN' class name}.
  virtual int getClassName(IPack* request, IPack** reply) = 0;
  // Request 'CLDt' {'CLUI' class ID, 'CLAN' class name}.
  virtual int getResourceData(IPack* request, IPack** reply) = 0;
  DB_MIRROR_OPERATIONS(DB_MIRROR_DECLARE)
#undef DB_MIRROR_DECLARE
  virtual ~CDBMirrorManager() = default;
};

#endif  // DB_MIRROR_MANAGER_H
