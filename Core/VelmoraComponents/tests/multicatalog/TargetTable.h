// tTargetTable: the transport's target table for message sinks that a
// test or fuzzer calls in process, without channels. IDs count from 1 up,
// each target on the connection it was added for; it answers the
// connection manager's lookup by ID, its move of a sink to another target's
// connection, and the lookup limited to one connection, as the transport
// does. Everything else fails.

#ifndef VELMORACOMPONENTS_TESTS_TARGET_TABLE_H
#define VELMORACOMPONENTS_TESTS_TARGET_TABLE_H

#include <map>

#include "CInterfacePtr.h"
#include "IConnectionManager.h"
#include "IMessageSink.h"
#include "uerErrors.h"

class tTargetTable final : public IConnectionMgrServices, public IConnectionManager, public IConnectionTargets {
 public:
  // Registers `sink` on `connection` and tells it its ID and these
  // services; the ID.
  int add(IMessageSink* sink, int connection);
  // Forgets every target.
  void clear() { m_targets.clear(); }

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode getActivityQuotient(double*) override { return kcomNotImplemented; }
  tResultCode getHostName(const CXString&, CXString*) override { return kcomNotImplemented; }
  tResultCode getHostAddress(const CXString&, CXString*) override { return kcomNotImplemented; }

  tResultCode init(_GUID, int, int, unsigned, unsigned) override { return kcomNotImplemented; }
  tResultCode setServerObject(IUnknown*, _GUID) override { return kcomNotImplemented; }
  tResultCode createConnection(const _GUID&, const _GUID&, const CXString&, IUserInfo*, int, unsigned,
                               IUnknown**) override {
    return kcomNotImplemented;
  }
  tResultCode createConnection(const _GUID&, const _GUID&, const CXString&, IUserInfo*, int, IUnknown**) override {
    return kcomNotImplemented;
  }
  tResultCode findObject(_GUID, unsigned*) override { return kcomNotImplemented; }
  tResultCode getFindResult(unsigned, CXString*, int*, CXString*, int*) override { return kcomNotImplemented; }
  tResultCode handleNextEvent(unsigned, int*) override { return kcomNotImplemented; }
  tResultCode handleIncomingRequests(unsigned) override { return kcomNotImplemented; }
  tResultCode shutDown(unsigned) override { return kcomNotImplemented; }
  tResultCode usesIOThread(int*) override { return kcomNotImplemented; }
  tResultCode findTarget(int targetID, IMessageSink** sink) override;
  // Moves `sink`'s target to the connection of `targetID`.
  tResultCode setChannelByTargetID(IMessageSink* sink, int targetID) override;
  tResultCode isConnectionIdInUse(const CXString&, int, int*) override { return kcomNotImplemented; }

  tResultCode findTargetOfSameConnection(int ownTargetID, int targetID, IMessageSink** sink) override;

  // The connection of `targetID`, 0 for an unknown one.
  int connectionOf(int targetID) const;
  // How often setChannelByTargetID was called.
  int channelMoves = 0;

 private:
  struct tTarget {
    CInterfacePtr<IMessageSink> sink;
    int connection;
  };
  std::map<int, tTarget> m_targets;
  int m_nextID = 1;
};

inline int tTargetTable::add(IMessageSink* sink, int connection) {
  const int id = m_nextID++;
  m_targets[id] = tTarget{CInterfacePtr<IMessageSink>(sink), connection};
  sink->setConnectionMgrServices(static_cast<IConnectionMgrServices*>(this), id);
  return id;
}

inline tResultCode tTargetTable::QueryInterface(const _GUID& iid, void** out) {
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IConnectionMgrServices) *out = static_cast<IConnectionMgrServices*>(this);
  if (iid == IID_IConnectionManager) *out = static_cast<IConnectionManager*>(this);
  if (iid == IID_IConnectionTargets) *out = static_cast<IConnectionTargets*>(this);
  return *out ? kcomSuccess : kcomNoInterface;
}

inline tResultCode tTargetTable::findTarget(int targetID, IMessageSink** sink) {
  const auto found = m_targets.find(targetID);
  if (found == m_targets.end()) return kcomFailure;
  *sink = found->second.sink;
  (*sink)->AddRef();
  return kcomSuccess;
}

inline tResultCode tTargetTable::setChannelByTargetID(IMessageSink* sink, int targetID) {
  ++channelMoves;
  const int connection = connectionOf(targetID);
  if (!connection) return kcomFailure;
  for (auto& [id, target] : m_targets) {
    if (target.sink == sink) target.connection = connection;
  }
  return kcomSuccess;
}

inline tResultCode tTargetTable::findTargetOfSameConnection(int ownTargetID, int targetID, IMessageSink** sink) {
  const int own = connectionOf(ownTargetID);
  if (!own || connectionOf(targetID) != own) {
    // As the transport: the target of another connection is unknown.
    uerNoError(81);
    return kcomFailure;
  }
  return findTarget(targetID, sink);
}

inline int tTargetTable::connectionOf(int targetID) const {
  const auto found = m_targets.find(targetID);
  return found == m_targets.end() ? 0 : found->second.connection;
}

#endif  // VELMORACOMPONENTS_TESTS_TARGET_TABLE_H
