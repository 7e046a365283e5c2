// CValidatorManager: the process-wide manager behind which the installed
// handler lists the validators.
//
// The manager does no work of its own: the host process installs one
// handler, while no request can reach the manager (nothing is locked), and
// every request is forwarded to it on the caller's thread. Without a
// handler the list request answers a new empty list pack and every other
// request fails with error 37.
// Results are success flags; a handler answers non-zero for success.

#ifndef VALIDATOR_MANAGER_H
#define VALIDATOR_MANAGER_H

#include "CXString.h"
#include "IPack.h"

class CValidatorHandler {
 public:
  // The manager now holds the handler, or no longer does.
  virtual void addRef() = 0;
  virtual void release() = 0;
  // Never called by the manager.
  virtual void reserved1() = 0;
  virtual void reserved2() = 0;
  // Fills the list of validators.
  virtual int getValidators(IPack** list) = 0;
  virtual int getClassName(const _GUID& classID, CXString* name) = 0;
  virtual int getResourceData(const _GUID& classID, const CXString& className, IPack** data) = 0;

 protected:
  virtual ~CValidatorHandler() = default;
};

class CValidatorManager {
 public:
  // The one instance, made when the library loads; never fails.
  static CValidatorManager* getInstance();

  // Installs the handler in place of any other: 1, or 0 for a null one.
  virtual int installValidatorHandler(CValidatorHandler* handler) = 0;
  // Removes the handler when it is the installed one (always 1).
  virtual int uninstallValidatorHandler(CValidatorHandler* handler) = 0;
  // The list of validators; the request is not passed on.
  virtual int getValidators(IPack* request, IPack** list) = 0;
  // Request 'CLDt' {'CLUI' class ID}; reply {'CLAN' class name}.
  virtual int getClassName(IPack* request, IPack** reply) = 0;
  // Request 'CLDt' {'CLUI' class ID, 'CLAN' class name}.
  virtual int getResourceData(IPack* request, IPack** reply) = 0;
  virtual ~CValidatorManager() = default;
};

#endif  // VALIDATOR_MANAGER_H
