// CMailManager: the process-wide manager behind which the installed handler
// keeps the mail configurations, sends messages and notifications and runs
// the mail queue. The server passes the 'Data' pack of its requests.
//
// The manager does no work of its own: the host process installs one
// handler, while no request can reach the manager (nothing is locked), and
// every request is forwarded to it on the caller's thread. Without a
// handler every request fails with error 37. Results are success flags; a
// handler answers non-zero for success.

#ifndef MAIL_MANAGER_H
#define MAIL_MANAGER_H

#include "IPack.h"

// The mail operations, as X(name, parameters, arguments), in slot order.
// clang-format off
#define MAIL_MANAGER_OPERATIONS(X)                                          \
  X(getConfigurations, (IPack** configurations), (configurations))          \
  X(setConfigurations, (IPack* configurations), (configurations))           \
  X(testConfiguration, (IPack* configuration), (configuration))             \
  X(sendMessage, (IPack* message, IPack** result), (message, result))       \
  X(sendMessageAsset, (IPack* request), (request))                          \
  X(sendMessageFinished, (IPack* request), (request))                       \
  X(sendNotificationMessage, (IPack* message), (message))                   \
  X(deleteMessages, (IPack* request), (request))                            \
  X(getQueueInformation, (IPack** information), (information))
// clang-format on

class CMailManagerHandler {
 public:
  // The manager now holds the handler, or no longer does.
  virtual void addRef() = 0;
  virtual void release() = 0;
  // Never called by the manager.
  virtual void reserved1() = 0;
  virtual void reserved2() = 0;
#define MAIL_MANAGER_DECLARE(name, parameters, arguments) virtual int name parameters = 0;
  MAIL_MANAGER_OPERATIONS(MAIL_MANAGER_DECLARE)

 protected:
  virtual ~CMailManagerHandler() = default;
};

class CMailManager {
 public:
  // The one instance, made when the library loads; never fails.
  static CMailManager* getInstance();

  // Installs the handler in place of any other: 1, or 0 for a null one.
  virtual int installMailManagerHandler(CMailManagerHandler* handler) = 0;
  // Removes the handler when it is the installed one (always 1).
  virtual int uninstallMailManagerHandler(CMailManagerHandler* handler) = 0;
  MAIL_MANAGER_OPERATIONS(MAIL_MANAGER_DECLARE)
#undef MAIL_MANAGER_DECLARE
  virtual ~CMailManager() = default;
};

#endif  // MAIL_MANAGER_H
