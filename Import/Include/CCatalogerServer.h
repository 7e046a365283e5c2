// CCatalogerServer: the parent's proxy of one worker process, which the
// pool manager (CCatalogerManager.h) holds by reference. It owns the
// worker's process and the framed channel to it (CCatalogerChannel.h),
// starts the worker, probes it, ends it, and keeps the usage figures that
// the pool's purge rules test.
//
// So far it has no requests: the conversations that run a request in the
// worker come with the pool's request operations, and until then the
// proxy takes no listeners.

#ifndef C_CATALOGER_SERVER_H
#define C_CATALOGER_SERVER_H

#include "CCatalogerChannel.h"
#include "CIPCProcess.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CUpdateSourceBase.h"
#include "ItemIdentifier.h"

class CCatalogerServer : public CUpdateSourceBase {
 public:
  // Used, no process, started and last used now, no usage, no memory size.
  CCatalogerServer();
  ~CCatalogerServer() override;

  // No cataloging events yet: 0, nothing registered.
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  // Destroys the channel's sockets and kills the worker.
  void reset() override;

  // Creates the channel's listening socket, starts the worker `toolName`
  // (startProcess) and accepts its connection within 20000 ms; error 256
  // when any step fails.
  int initialize(const char* toolName);
  // Starts "<parent of the library folder>/bin/<toolName>" with the
  // arguments "-x <key> -m <key>" (decimal). The third argument is unused.
  int startProcess(const char* toolName, u32 key, int);

  // Adds the catalog ID of every item to the set.
  static int addAllCatalogIDsToSet(const CStdVector<tItemIdentifier>& items, CStdSet<int>* catalogIDs);

  // Whether the worker runs and answers kIsAlive with kAlive within
  // 10000 ms each way; an answer of at least 8 bytes gives the memory size.
  // Raises no error.
  int isAlive();
  int isUsed() const { return m_used; }
  // Marks the proxy used, counts one use and stamps the last use.
  void setUsed();
  void setUnused() { m_used = 0; }
  double getFirstUsed() const { return m_startTime; }
  double getLastUsed() const { return m_lastUse; }
  u32 getUsageCount() const { return m_usageCount; }
  u64 getMemorySize() const { return m_memorySize; }
  // Sends kTerminate (100 ms for the header) and lets the worker go, or
  // kills it when the frame could not be sent. Whether it was sent.
  int terminate();
  // With the log switch LogVelmoraToolTermination on, appends one line of
  // the worker's figures and `reason` to "VelmoraTools.log" in the logs
  // folder; no login data.
  void logVelmoraToolTermination(const char* reason);

 private:
  CCatalogerChannel m_channel;
  CIPCProcess m_process;
  int m_used = 1;
  double m_startTime;
  double m_lastUse;
  u32 m_usageCount = 0;
  u64 m_memorySize = 0;
};

#endif  // C_CATALOGER_SERVER_H
