// The mail manager (MailManager.h).

#include "MailManager.h"

#include "notifications/HandlerHolder.h"

namespace {

class CMailManagerImpl : public CMailManager {
 public:
  int installMailManagerHandler(CMailManagerHandler* handler) override { return m_handler.install(handler); }
  int uninstallMailManagerHandler(CMailManagerHandler* handler) override { return m_handler.uninstall(handler); }
#define MAIL_MANAGER_FORWARD(name, parameters, arguments)                                                    \
  int name parameters override {                                                                             \
    return forwardRequest(m_handler, [&](CMailManagerHandler* handler) { return handler->name arguments; }); \
  }
  MAIL_MANAGER_OPERATIONS(MAIL_MANAGER_FORWARD)
#undef MAIL_MANAGER_FORWARD

 private:
  CHandlerHolder<CMailManagerHandler> m_handler;
};

CMailManagerImpl g_MailManager;

}  // namespace

CMailManager* CMailManager::getInstance() { return &g_MailManager; }
