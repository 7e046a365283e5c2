// The report generator manager (ReportGeneratorManager.h).

#include "ReportGeneratorManager.h"

#include "notifications/HandlerHolder.h"

namespace {

class CReportGeneratorManagerImpl : public CReportGeneratorManager {
 public:
  int installReportGeneratorHandler(CReportGeneratorHandler* handler) override { return m_handler.install(handler); }
  int uninstallReportGeneratorHandler(CReportGeneratorHandler* handler) override {
    return m_handler.uninstall(handler);
  }
  int getReportGenerators(IPack*, IPack** list) override {
    return forwardList(m_handler, list, [](auto* handler, IPack** out) { return handler->getReportGenerators(out); });
  }
  int getClassName(IPack* request, IPack** reply) override { return forwardClassName(m_handler, request, reply); }
  int getResourceData(IPack* request, IPack** reply) override { return forwardResourceData(m_handler, request, reply); }

 private:
  CHandlerHolder<CReportGeneratorHandler> m_handler;
};

CReportGeneratorManagerImpl g_ReportGeneratorManager;

}  // namespace

CReportGeneratorManager* CReportGeneratorManager::getInstance() { return &g_ReportGeneratorManager; }
