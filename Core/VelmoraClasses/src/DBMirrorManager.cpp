// The mirroring manager (DBMirrorManager.h).

#include "DBMirrorManager.h"

#include "HandlerHolder.h"

namespace {

// Passes mirroring requests on to an installed CDBMirrorHandler and returns what comes back,
// keeping no record of the mirrors themselves. A handler enters and leaves through m_handler; the
// other calls give that holder to a forwarding helper, together with the handler method to run.
// Mirrors are told apart by the GUID that comes with a request. Callers share one instance through
// getInstance, so a handler installed by one of them also serves the rest.
class CDBMirrorManagerImpl : public CDBMirrorManager {
 public:
  int installDBMirrorHandler(CDBMirrorHandler* handler) override { return m_handler.install(handler); }
  int uninstallDBMirrorHandler(CDBMirrorHandler* handler) override { return m_handler.uninstall(handler); }
  // The request pack is ignored: the handler's own getMirrors takes nothing but the place for the
  // list.
  int getMirrors(IPack*, IPack** list) override {
    return forwardList(m_handler, list, [](CDBMirrorHandler* handler, IPack** out) { return handler->getMirrors(out); });
  }
  int getClassName(IPack* request, IPack** reply) override { return forwardClassName(m_handler, request, reply); }
  int getResourceData(IPack* request, IPack** reply) override {
    return forwardResourceData(m_handler, request, reply);
  }
  int startMirroring(const _GUID& catalogMirrorID, const _GUID& mirrorModuleID, IPack* configuration,
                     int flag) override {
    // The lambda captures the parameters by reference, so it is valid only while this call runs
    // and must not be stored for later.
    return forwardRequest(m_handler, [&](CDBMirrorHandler* handler) {
      return handler->startMirroring(catalogMirrorID, mirrorModuleID, configuration, flag);
    });
  }
  int stopMirroring(const _GUID& catalogMirrorID, int flag) override {
    return forwardRequest(m_handler,
                          [&](CDBMirrorHandler* handler) { return handler->stopMirroring(catalogMirrorID, flag); });
  }
  int getMirroringInfo(const _GUID& catalogMirrorID, IPack** info) override {
    return forwardRequest(m_handler,
                          [&](CDBMirrorHandler* handler) { return handler->getMirroringInfo(catalogMirrorID, info); });
  }
  // An entry is named by mirror, table kind, name and record ID together. updateTableEntry and
  // deleteTableEntry take the same four, so a caller has to repeat them unchanged to mean the same
  // entry.
  int addTableEntry(const _GUID& catalogMirrorID, tMirrorTableType kind, const CXString& name, int recordID,
                    IPack* data) override {
    return forwardRequest(m_handler, [&](CDBMirrorHandler* handler) {
      return handler->addTableEntry(catalogMirrorID, kind, name, recordID, data);
    });
  }
  int updateTableEntry(const _GUID& catalogMirrorID, tMirrorTableType kind, const CXString& name, int recordID,
                       IPack* data) override {
    return forwardRequest(m_handler, [&](CDBMirrorHandler* handler) {
      return handler->updateTableEntry(catalogMirrorID, kind, name, recordID, data);
    });
  }
  int deleteTableEntry(const _GUID& catalogMirrorID, tMirrorTableType kind, const CXString& name,
                       int recordID) override {
    return forwardRequest(m_handler, [&](CDBMirrorHandler* handler) {
      return handler->deleteTableEntry(catalogMirrorID, kind, name, recordID);
    });
  }
  int prepareMirroringFinished(const _GUID& catalogMirrorID, int succeeded) override {
    return forwardRequest(m_handler, [&](CDBMirrorHandler* handler) {
      return handler->prepareMirroringFinished(catalogMirrorID, succeeded);
    });
  }
  int rebuild(const _GUID& mirrorID, IPack* settings, IDBRebuild* target) override {
    return forwardRequest(m_handler,
                          [&](CDBMirrorHandler* handler) { return handler->rebuild(mirrorID, settings, target); });
  }

 private:
  // Shared by all the methods above, so uninstalling a handler affects whoever uses the manager
  // next.
  CHandlerHolder<CDBMirrorHandler> m_handler;
};

CDBMirrorManagerImpl g_DBMirrorManager;

}  // namespace

// The object has static storage: callers must not delete it, and repeated calls give the same
// address.
CDBMirrorManager* CDBMirrorManager::getInstance() { return &g_DBMirrorManager; }
