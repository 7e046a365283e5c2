// Progress across a remote call (ProgressHelpers.h), over the transport's
// progress client and server components (ISetProgress.h).

#include "tables/ProgressHelpers.h"

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "ISetProgress.h"
#include "common/ComponentCalls.h"

namespace {

// A new `classID` component as `iid`; error 2 naming `name` when it cannot
// be made.
template <class Interface>
int newProgressComponent(const _GUID& classID, const _GUID& iid, const char* name, Interface** out) {
  *out = nullptr;
  COrvanCOM* const framework = comGetFramework();
  if (framework && succeeded(framework->CoCreateInstance(classID, iid, reinterpret_cast<void**>(out))) && *out) {
    return 1;
  }
  *out = nullptr;
  CXString parameter(name);
  return uerNoErrorParam(kgdbErrCannotCreateComponent, &parameter);
}

}  // namespace

int getMessageSinkFromProgressClient(IProgress* progress, IMessageSink** sink) {
  *sink = nullptr;
  if (!progress) return 1;
  CInterfacePtr<ISetProgress> client;
  return newProgressComponent(CLSID_CProgressClient, IID_ISetProgress, "ProgressClient", &client) &&
         succeeded(client->setIProgress(progress)) && interfaceOf(client, IID_IMessageSink, sink);
}

int createProgressServerForTarget(ITarget* target, IProgress** progress) {
  *progress = nullptr;
  CInterfacePtr<IMessageClient> server;
  return newProgressComponent(CLSID_CProgressServer, IID_IMessageClient, "ProgressServer", &server) &&
         succeeded(server->init(target)) && interfaceOf(server, IID_IProgress, progress);
}
