// The scheduler manager (SchedulerManager.h).

#include "SchedulerManager.h"

#include "notifications/HandlerHolder.h"

namespace {

class CSchedulerManagerImpl : public CSchedulerManager {
 public:
  int installSchedulerHandler(CSchedulerHandler* handler) override { return m_handler.install(handler); }
  int uninstallSchedulerHandler(CSchedulerHandler* handler) override { return m_handler.uninstall(handler); }
  int getActions(IPack*, IPack** list) override {
    return forwardList(m_handler, list, [](auto* handler, IPack** out) { return handler->getActions(out); });
  }
  int getClassName(IPack* request, IPack** reply) override { return forwardClassName(m_handler, request, reply); }
  int getResourceData(IPack* request, IPack** reply) override { return forwardResourceData(m_handler, request, reply); }

 private:
  CHandlerHolder<CSchedulerHandler> m_handler;
};

CSchedulerManagerImpl g_SchedulerManager;

}  // namespace

CSchedulerManager* CSchedulerManager::getInstance() { return &g_SchedulerManager; }
