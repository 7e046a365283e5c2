// Progress across a remote call (ProgressHelpers.h).

#include "tables/ProgressHelpers.h"

#include "common/ComponentCalls.h"

// The progress client and server components are not available to this
// bundle yet: with a progress object to wrap, both helpers refuse rather
// than let a long call run with its progress silently dropped.

int getMessageSinkFromProgressClient(IProgress* progress, IMessageSink** sink) {
  *sink = nullptr;
  return !progress || uerNoError(int(kcomNotImplemented));
}

int createProgressServerForTarget(ITarget*, IProgress** progress) {
  *progress = nullptr;
  return uerNoError(int(kcomNotImplemented));
}
