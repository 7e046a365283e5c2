// Progress across a remote call, as the proxies and server sinks of this
// bundle wrap it: a proxy hands the transport a message sink that passes
// the server's progress messages to the caller's progress object (and
// its cancel back); the server sink gets a progress object that sends to
// the client's progress target. Both return 1, or 0 with the error
// recorded; error 2 names the progress component that cannot be made.

#ifndef PROGRESS_HELPERS_H
#define PROGRESS_HELPERS_H

#include "IMessageSink.h"
#include "IProgress.h"
#include "ITarget.h"

// A null progress yields a null sink: the call then goes without progress.
int getMessageSinkFromProgressClient(IProgress* progress, IMessageSink** sink);
int createProgressServerForTarget(ITarget* target, IProgress** progress);

#endif  // PROGRESS_HELPERS_H
