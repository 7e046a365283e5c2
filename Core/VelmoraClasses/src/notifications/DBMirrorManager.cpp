// The mirroring manager (DBMirrorManager.h).

#include "DBMirrorManager.h"

#include "notifications/HandlerHolder.h"

namespace {

class CDBMirrorManagerImpl : public CDBMirrorManager {
 public:
  int installDBMirrorHandler(CDBMirrorHandler* handler) override { return m_handler.install(handler); }
  int uninstallDBMirrorHandler(CDBMirrorHandler* handler) override { return m_handler.uninstall(handler); }
  int getMirrors(IPack*, IPack** list) override {
    return forwardList(m_handler, list,
                       [](CDBMirrorHandler* handler, IPack** out) { return handler->getMirrors(out); });
  }
  int getClassName(IPack* request, IPack** reply) override { return forwardClassName(m_handler, request, reply); }
  int getResourceData(IPack* request, IPack** reply) override { return forwardResourceData(m_handler, request, reply); }
#define DB_MIRROR_FORWARD(name, parameters, arguments)                                                    \
  int name parameters override {                                                                          \
    return forwardRequest(m_handler, [&](CDBMirrorHandler* handler) { return handler->name arguments; }); \
  }
  DB_MIRROR_OPERATIONS(DB_MIRROR_FORWARD)
#undef DB_MIRROR_FORWARD

 private:
  CHandlerHolder<CDBMirrorHandler> m_handler;
};

CDBMirrorManagerImpl g_DBMirrorManager;

}  // namespace

CDBMirrorManager* CDBMirrorManager::getInstance() { return &g_DBMirrorManager; }
