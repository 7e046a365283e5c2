// The engine's entries in the system log (EngineEvents.h).

#include "common/EngineEvents.h"

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "IOrvanErrorInfo.h"
#include "oslSystemLog.h"

namespace {

constexpr int kEventFailedWrite = 286;
constexpr int kEventUnreadableRecord = 288;

}  // namespace

void dbeReportFailedWrite(const CXString& text) {
  CXString param(text);
  oslReportEvent(koslError, kEventFailedWrite, &param, nullptr);
}

void dbeReportCurrentError() {
  COrvanCOM* const framework = comGetFramework();
  CInterfacePtr<IOrvanErrorInfo> error;
  if (!framework || comFailed(framework->GetErrorInfo(&error)) || !error) return;
  // Taking the error empties the thread's slot: it goes back at once.
  framework->SetErrorInfo(error);
  CXString message;
  error->getErrorMessageString(&message, nullptr);
  dbeReportFailedWrite(message);
}

void dbeReportUnreadableRecord(const CXString& text) {
  CXString param(text);
  oslReportEvent(koslInfo, kEventUnreadableRecord, &param, nullptr);
}
