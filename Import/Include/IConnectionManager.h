// IConnectionManager: the process's network transport, created by class ID
// (CLSID_CConnectionManager), initialised once with a protocol and held for
// the life of the process. Its idle handlers register through its
// IUpdateSource (INotifyIdle only), and its services to the objects it
// serves through IConnectionMgrServices. The transport itself comes with the
// network subsystem; the class library starts and stops it.

#ifndef I_CONNECTION_MANAGER_H
#define I_CONNECTION_MANAGER_H

#include "IUnknown.h"

class CXString;
class IMessageSink;
class IUserInfo;

// {A3639880-2AC4-11D2-83CF-008048E85C63}
inline constexpr _GUID CLSID_CConnectionManager = {
    0xA3639880, 0x2AC4, 0x11D2, {0x83, 0xCF, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};
// {4AEBFA90-2AC4-11D2-83CF-008048E85C63}: the TCP protocol.
inline constexpr _GUID CLSID_CNetworkProtoTCP = {
    0x4AEBFA90, 0x2AC4, 0x11D2, {0x83, 0xCF, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};
// {7C29E4DD-45A2-4847-A36B-39E8743F8346}
inline constexpr _GUID IID_IConnectionManager = {
    0x7C29E4DD, 0x45A2, 0x4847, {0xA3, 0x6B, 0x39, 0xE8, 0x74, 0x3F, 0x83, 0x46}};

// Every operation returns 0 on success and kcomFailure on failure.
class IConnectionManager : public IUnknown {
 public:
  // Starts the manager: the protocol object of `protocolClassID`, the
  // request queue with `dispatchThreadCount` threads and the I/O, write and
  // idle threads; peers of a protocol version outside 3 to
  // `protocolVersion` are refused.
  virtual tResultCode init(_GUID protocolClassID, int useIOThread, int serveRequestsInBackground,
                           unsigned dispatchThreadCount, unsigned protocolVersion) = 0;
  virtual tResultCode setServerObject(IUnknown* object, _GUID classID) = 0;
  // Connects to the server object at `address`, logs in as `user` and
  // answers the client proxy of its root object.
  virtual tResultCode createConnection(const _GUID& clientClassID, const _GUID& serverClassID, const CXString& address,
                                       IUserInfo* user, int wantWriteAccess, unsigned timeoutMs, IUnknown** proxy) = 0;
  virtual tResultCode createConnection(const _GUID& clientClassID, const _GUID& serverClassID, const CXString& address,
                                       IUserInfo* user, int wantWriteAccess, IUnknown** proxy) = 0;
  virtual tResultCode findObject(_GUID serverClassID, unsigned* findID) = 0;
  virtual tResultCode getFindResult(unsigned findID, CXString* name, int* port, CXString* address, int* flags) = 0;
  virtual tResultCode handleNextEvent(unsigned timeoutMs, int* handled) = 0;
  virtual tResultCode handleIncomingRequests(unsigned timeoutMs) = 0;
  // Closes every channel and stops the threads, waiting at most
  // `timeoutMs` for each.
  virtual tResultCode shutDown(unsigned timeoutMs) = 0;
  virtual tResultCode usesIOThread(int* yes) = 0;
  virtual tResultCode findTarget(int targetID, IMessageSink** sink) = 0;
  virtual tResultCode setChannelByTargetID(IMessageSink* sink, int targetID) = 0;
  virtual tResultCode isConnectionIdInUse(const CXString& connectionID, int targetID, int* inUse) = 0;

 protected:
  ~IConnectionManager() = default;
};

// {1D5C6A42-8E0B-4F7D-9B23-6A0E4C71D8F5}
inline constexpr _GUID IID_IConnectionMgrServices = {
    0x1D5C6A42, 0x8E0B, 0x4F7D, {0x9B, 0x23, 0x6A, 0x0E, 0x4C, 0x71, 0xD8, 0xF5}};

// What the connection manager offers the objects it serves (message sinks)
// and the class library: the server's load and host-name lookups. An
// address may end in a colon and a port number; the lookups keep that
// suffix.
class IConnectionMgrServices : public IUnknown {
 public:
  // The server's load, between 0 and 1.
  virtual tResultCode getActivityQuotient(double* quotient) = 0;
  // The host name of `address`.
  virtual tResultCode getHostName(const CXString& address, CXString* name) = 0;
  // The numeric address of `address`; fails when the host name cannot be
  // resolved.
  virtual tResultCode getHostAddress(const CXString& address, CXString* numeric) = 0;

 protected:
  ~IConnectionMgrServices() = default;
};

// {6C2F0E71-93B4-4A5D-8E1C-2B7D5A40F9C3}
inline constexpr _GUID IID_IConnectionTargets = {
    0x6C2F0E71, 0x93B4, 0x4A5D, {0x8E, 0x1C, 0x2B, 0x7D, 0x5A, 0x40, 0xF9, 0xC3}};

// How a served object reaches another object of its own client: a client
// names targets by ID, and IDs count up across every connection, so a
// lookup by ID alone would let it reach the objects of other users.
class IConnectionTargets : public IUnknown {
 public:
  // The sink of `targetID`, with a reference, when it is reached through
  // the connection of `ownTargetID` (the asking object's own target); a
  // target of another connection counts as unknown (error 81).
  virtual tResultCode findTargetOfSameConnection(int ownTargetID, int targetID, IMessageSink** sink) = 0;

 protected:
  ~IConnectionTargets() = default;
};

// {345BF8C1-5904-4398-8034-2ED84BA87D6F}
inline constexpr _GUID IID_IConnectionListening = {
    0x345BF8C1, 0x5904, 0x4398, {0x80, 0x34, 0x2E, 0xD8, 0x4B, 0xA8, 0x7D, 0x6F}};

// Whether the transport of a server process listens for clients. Its init
// succeeds without a listening server (a server that cannot listen still
// serves what it reaches itself), so a host asks here before it tells its
// user that it serves.
class IConnectionListening : public IUnknown {
 public:
  // The port on which the listening server accepts connections. Fails when
  // there is none: the thread's error is then the one the server's start
  // met, error 24 whose parameter is the system log's line and the system's
  // reason ("Cannot bind socket to port 9287 (Address already in use)"),
  // or error 21 in a process that is no server.
  virtual tResultCode getListeningPort(int* port) = 0;

 protected:
  ~IConnectionListening() = default;
};

#endif  // I_CONNECTION_MANAGER_H
