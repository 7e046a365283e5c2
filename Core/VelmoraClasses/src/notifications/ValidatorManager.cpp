// The validator manager (ValidatorManager.h).

#include "ValidatorManager.h"

#include "notifications/HandlerHolder.h"

namespace {

class CValidatorManagerImpl : public CValidatorManager {
 public:
  int installValidatorHandler(CValidatorHandler* handler) override { return m_handler.install(handler); }
  int uninstallValidatorHandler(CValidatorHandler* handler) override { return m_handler.uninstall(handler); }
  int getValidators(IPack*, IPack** list) override {
    return forwardList(m_handler, list, [](auto* handler, IPack** out) { return handler->getValidators(out); });
  }
  int getClassName(IPack* request, IPack** reply) override { return forwardClassName(m_handler, request, reply); }
  int getResourceData(IPack* request, IPack** reply) override { return forwardResourceData(m_handler, request, reply); }

 private:
  CHandlerHolder<CValidatorHandler> m_handler;
};

CValidatorManagerImpl g_ValidatorManager;

}  // namespace

CValidatorManager* CValidatorManager::getInstance() { return &g_ValidatorManager; }
