// CConnectionManager: the one transport object of a process
// (IConnectionManager.h, CLSID_CConnectionManager), created by class ID,
// initialised once and held for the process's life. It owns the protocol
// object, every open channel with the read and write selectors, the
// listening server of a server process, the request queue and the IO,
// write and idle threads (TransportThreads.h), the target manager
// (TargetManager.h), the registered idle handlers and the server objects.
//
// Idle work: the idle thread (or, without threads, the event pump) calls
// doIdle, which calls every registered INotifyIdle handler in a full round
// at most every 0.05 s and one busy handler, round robin, in between; it
// frees the targets of removed channels and drops the connections whose
// hand-shake or login came too late at most once a second, and closes
// timed-out channels at most every 5.07 s.
//
// Connections before their logins: a server holds at most
// "PreLoginConnections" of them in all and "PreLoginConnectionsPerAddress"
// from one client address; a new one pushes out the oldest of its own
// address, or of the address that holds the most (PreLoginConnections.h).
// Their TLS hand-shakes must end within "HandshakeTimeout" of the accept
// and their login requests come within "LoginTimeout" of that. Each one
// dropped is a line of the security log.
//
// Channels: removeChannel marks a channel inaccessible (a client first
// sends it a last 'Quit'), takes it out of the list and the selectors and
// leaves its targets to the next sweep, so that no removing thread calls
// into the sinks; a server's connection that never logged in has none,
// and is let go at once. The broadcast channel is never removed.
//
// Locks, in the order they may be taken: the server lock before the
// channel-list lock; the server-object lock guards the server objects and
// every call into the target manager; the unused-channel lock and the idle
// lock are taken alone. Idle handlers are called with no lock held.
//
// Remote calls: sendObjectMessage numbers a call that wants a reply,
// enters its waiter in the reply table (SerialPackList.h) and sends the
// object message; the event pump (or the IO thread) reads every channel,
// hands replies to their waiters and queues requests, which the request
// handler serves on the thread their queueing kind says. A request runs
// only for a target of its own channel, with that target's session context
// current and, in a server process, only for a logged-in user; every
// request leaves the thread's language, locale and session context as it
// found them.
//
// A server bounds what one client holds (the settings of its
// configuration): the objects of one login (MaxOpenItemsPerLogin, the
// target manager's item limit) and the requests of one connection read
// and not yet served (MaxPendingRequestsPerConnection, PendingRequests.h).
//
// Connecting, discovery and HTTP on the server port have sources of their
// own (ConnectionManagerConnecting.cpp, ConnectionManagerDiscovery.cpp,
// ConnectionManagerHTTP.cpp); a datagram that cannot be read or answered
// is dropped, and its channel kept.
//
// HTTP: "/ping" and "/hail" are answered here; every other request that
// came encrypted goes to the HTTP service the server registered
// (IHTTPServices, IHTTPService.h) as an exchange (HTTPExchange.h), whose
// answers the manager sends. An HTTP client's connection stays among the
// connections before their logins for its whole life; a login it asks for
// is checked as a client's login is, and the port's own process then logs
// the user in with a one-time ticket (LoginTickets.h).

#ifndef CONNECTION_MANAGER_H
#define CONNECTION_MANAGER_H

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "CCommonPreferences.h"
#include "CCthEvent.h"
#include "CCthRecursiveLock.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "IChannel.h"
#include "IChannelSelector.h"
#include "IConnectionManager.h"
#include "IMessageSink.h"
#include "INetworkProto.h"
#include "IOrvanErrorInfo.h"
#include "IServer.h"
#include "ISessionContext.h"
#include "IHTTPService.h"
#include "ITarget.h"
#include "intf_INotifyIdle.h"
#include "intf_IUpdateSource.h"
#include "transport/DeferredRequests.h"
#include "transport/IChannelSelectorWakeUp.h"
#include "transport/LoginThrottle.h"
#include "transport/LoginTickets.h"
#include "transport/PendingRequests.h"
#include "transport/PreLoginConnections.h"
#include "transport/RequestQueue.h"
#include "transport/SerialPackList.h"
#include "transport/TransportActivityMonitor.h"
#include "transport/TransportThreads.h"
#include "transport/WakeEvent.h"

class CTargetManager;
class CUserInfo;

class CConnectionManager : public COrvanTarget, private ITransportServiceLoops {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CConnectionManager)
 public:
  // The idle schedule, in seconds.
  static constexpr double kFullIdleRound = 0.05;
  static constexpr double kUnusedChannelSweep = 1.0;
  static constexpr double kTimeOutSweep = 5.07;

  CConnectionManager();
  ~CConnectionManager() override;

  ORVAN_BEGIN_INTERFACE_PART(IConnectionManager, IConnectionManager)
  tResultCode init(_GUID protocolClassID, int useIOThread, int serveRequestsInBackground, unsigned dispatchThreadCount,
                   unsigned protocolVersion) override;
  tResultCode setServerObject(IUnknown* object, _GUID classID) override;
  tResultCode createConnection(const _GUID& clientClassID, const _GUID& serverClassID, const CXString& address,
                               IUserInfo* user, int wantWriteAccess, unsigned timeoutMs, IUnknown** proxy) override;
  tResultCode createConnection(const _GUID& clientClassID, const _GUID& serverClassID, const CXString& address,
                               IUserInfo* user, int wantWriteAccess, IUnknown** proxy) override;
  tResultCode findObject(_GUID serverClassID, unsigned* findID) override;
  tResultCode getFindResult(unsigned findID, CXString* name, int* port, CXString* address, int* flags) override;
  tResultCode handleNextEvent(unsigned timeoutMs, int* handled) override;
  tResultCode handleIncomingRequests(unsigned timeoutMs) override;
  tResultCode shutDown(unsigned timeoutMs) override;
  tResultCode usesIOThread(int* yes) override;
  tResultCode findTarget(int targetID, IMessageSink** sink) override;
  tResultCode setChannelByTargetID(IMessageSink* sink, int targetID) override;
  tResultCode isConnectionIdInUse(const CXString& connectionID, int targetID, int* inUse) override;
  ORVAN_END_INTERFACE_PART(IConnectionManager)

  ORVAN_BEGIN_INTERFACE_PART(IConnectionMgrServices, IConnectionMgrServices)
  tResultCode getActivityQuotient(double* quotient) override;
  tResultCode getHostName(const CXString& address, CXString* name) override;
  tResultCode getHostAddress(const CXString& address, CXString* numeric) override;
  ORVAN_END_INTERFACE_PART(IConnectionMgrServices)

  ORVAN_BEGIN_INTERFACE_PART(IConnectionTargets, IConnectionTargets)
  tResultCode findTargetOfSameConnection(int ownTargetID, int targetID, IMessageSink** sink) override;
  ORVAN_END_INTERFACE_PART(IConnectionTargets)

  ORVAN_BEGIN_INTERFACE_PART(IConnectionListening, IConnectionListening)
  tResultCode getListeningPort(int* port) override;
  ORVAN_END_INTERFACE_PART(IConnectionListening)

  ORVAN_BEGIN_INTERFACE_PART(IHTTPServices, IHTTPServices)
  tResultCode setHTTPService(IHTTPService* service) override;
  tResultCode getOwnAddress(CXString* address) override;
  ORVAN_END_INTERFACE_PART(IHTTPServices)

  ORVAN_BEGIN_INTERFACE_PART(IUpdateSource, IUpdateSource)
  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* handler) override;
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* handler) override;
  ORVAN_END_INTERFACE_PART(IUpdateSource)

  // ---- Life. The operations return success flags; before init every
  // operation but init records error 21.

  // Error 5 when initialised already (nothing changes); 14 an object that
  // cannot be made; 70 a thread that cannot be started.
  int init(const _GUID& protocolClassID, int useIOThread, int serveRequestsInBackground, u32 dispatchThreadCount,
           u32 protocolVersion);
  int isInitialised() const;
  // Closes every channel and stops the threads, waiting at most `ms` for
  // each; a thread that does not end within it deletes itself when it does.
  int shutDown(u32 ms);
  int isServerProcess() const { return m_serverProcess; }
  int isThreaded() const { return m_threaded; }
  u32 protocolVersion() const { return m_protocolVersion; }
  // The old connecting time-out in *previous (may be null).
  void setConnectingClientTimeout(u32 ms, u32* previous);
  u32 connectingClientTimeout() const { return m_connectingTimeout; }

  // ---- Server objects. Errors: 5 a second object of one class, 13
  // ("IMessageSink") an object that is no message sink, 30 the lock.
  int setServerObject(IUnknown* object, const _GUID& classID);
  int hasServerObjects();
  // The sink registered for `classID` with a reference; 0 when none.
  int findServerObjectSink(const _GUID& classID, IMessageSink** sink);
  // The server root (the object of CLSID_CDBManagerServer) with a
  // reference, or null.
  void getServerRoot(IUnknown** root);
  // A new session context for `user` (may be null) that carries the server
  // root, with one reference. Success flag.
  int createSessionContext(IUserInfo* user, ISessionContext** context);

  // ---- Connecting (ConnectionManagerConnecting.cpp).
  // Opens a channel to `address` (":" and the client port appended when it
  // names none), asks the server for its object of `serverClassID` on
  // behalf of `user` (may be null) and binds a new proxy of
  // `clientClassID` to the target the server made; *proxy has one
  // reference. An address on the exclude list fails at once with 3015.
  // Errors: 14 a proxy that cannot be made, 80 one that is no message
  // client, 76 no reply within `timeoutMs` (parameter: the address), 85 a
  // server too old, 37 a reply of another kind, the server's error for an
  // 'erri' reply, 1 a connect the user cancelled. On failure no channel
  // stays open. Success flag.
  int createConnection(const _GUID& clientClassID, const _GUID& serverClassID, const CXString& address,
                       IUserInfo* user, int wantWriteAccess, u32 timeoutMs, IUnknown** proxy);
  // Opens a stream channel to `address`, waiting at most `timeoutMs` for
  // the server's side of its hand-shake; in a product with a user
  // interface on a connect thread, while a progress the user may cancel
  // shows. Success flag.
  int connectToAddressProgress(IAddress* address, u32 timeoutMs, IChannel** channel);
  // Gives `user` the GUID of this client process unless it has one.
  static void setClientGUIDtoUserInfo(IUserInfo* user);

  // ---- Discovery (ConnectionManagerDiscovery.cpp).
  // Broadcasts a request for servers with an object of `serverClassID`;
  // its find ID in *findID. Fails without an error when the preference
  // "EnableBroadcast" is 0. A new find for the same class ends the last.
  int findObject(const _GUID& serverClassID, u32* findID);
  // The next answer of the find that no exclude-list entry names: the
  // server's name (its own, or its address's host name), port, address
  // and flags (1 unless it said otherwise). Empty name and address, port 0
  // and flags 1 when there is none (yet). Success flag.
  int getFindResult(u32 findID, CXString* name, int* port, CXString* address, int* flags);
  // Starts the answers of find `findID`, dropping those of an earlier find
  // for the same class.
  void initFindResult(const _GUID& serverClassID, u32 findID);
  // Sends `pack` as one datagram on `channel`: to `destination`, or
  // broadcast without one. Error 71 for a pack larger than the protocol's
  // largest datagram. Success flag.
  int sendDatagram(IChannel* channel, IPack* pack, IAddress* destination);

  // ---- Targets, under the server-object lock (TargetManager.h); a freed
  // target's sink hears that its peer has gone after the lock is released.
  int addTarget(IChannel* channel, IMessageSink* sink, ISessionContext* context, int peerTargetID, int* newID);
  int findTarget(int id, IMessageSink** sink, ISessionContext** context);
  int freeTarget(int id, int* channelUnused, IChannel* onlyChannel = nullptr);

  // ---- Channels.
  // Appends `channel` to the channel list, with a reference, and wakes
  // the pump's select so that its next round selects the channel too.
  int appendChannel(IChannel* channel);
  // Whether `channel` is in the channel list.
  int hasChannel(IChannel* channel);
  // The channels open now, in list order, each with a reference.
  int getChannels(std::vector<CInterfacePtr<IChannel>>* channels);
  // Closes `channel` as told above; the broadcast channel is kept.
  int removeChannel(IChannel* channel);
  // Removes `channel` when no target uses it any more and it is still in
  // the list.
  int checkChannelUsage(IChannel* channel);
  // Frees the targets of every removed channel.
  int freeTargetsOfAllUnusedChannels();
  // Removes the channels whose time ran out, by the time-out preferences
  // (CCommonPreferences.h); a server also closes idle and silent
  // connections. Every removal but that of a closing channel whose last
  // pack has left is reported (event 281, with the peer's address).
  int disconnectTimedOutChannels();
  // Removes every channel, from last to first, and frees their targets.
  int destroyChannelList();
  // The channel of `findObject`'s broadcasts.
  void setBroadcastChannel(IChannel* channel);

  // ---- Sending. The stream path: error 10 without channel or pack, 84
  // for a channel that is closed; the pack leaves through the write thread
  // (or the next event round without threads). A datagram is broadcast at
  // once (sendDatagram).
  int sendPack(IChannel* channel, IPack* pack, int datagram);
  // Queues {'cMID' 'Quit'} as the channel's last pack; a missing or closed
  // channel is success without effect.
  int sendForceQuit(IChannel* channel);
  // An object message to `targetID` on `channel`. A reply is wanted when
  // `reply` or `newTarget` is given or `timeoutMs` is not 0; the call then
  // waits for it at most `timeoutMs`. `replySink` (may be null) is
  // registered as a target the peer may call back during the call. Errors:
  // 10 target ID 0 or no channel, 84 a closed channel, 78 no reply, the
  // peer's error for an 'erri' reply, 14 and 80 a reply target that cannot
  // be made.
  tResultCode sendObjectMessage(ISessionContext* context, IChannel* channel, int targetID, unsigned method,
                                IPack* data, IMessageSink* replySink, IPack** reply, ITarget** newTarget,
                                unsigned timeoutMs, int longTask);
  // Waits at most `timeoutMs` for the reply of the call `serial` sent on
  // `channel`: asleep when the IO thread serves requests in the
  // background, else pumping events and serving held requests in slices of
  // at most 300 ms (only `channel`'s events with `onlyThisChannel`). A
  // time-out leaves *reply null and is no error. REQUIRES: the call's
  // waiter is entered in the reply table. Error 10 without reply. Success
  // flag.
  int waitForPack(IChannel* channel, u32 serial, IPack** reply, u32 timeoutMs, int onlyThisChannel);
  static int isReplyMessage(u32 code);
  // The request queue's handler of every request (the dispatch).
  static void handleRequest(tRequest* request, void* manager);
  // 1, 2, 3, ... for the whole process.
  static u32 getNextSerialNumber();

  // ---- Idle handlers and the service loops (ITransportServiceLoops).
  // Error 11 for an interface ID other than IID_INotifyIdle or a handler
  // without INotifyIdle.
  int registerIdle(const _GUID& iid, IUnknown* handler);
  int unregisterIdle(IUnknown* handler);
  tResultCode doIdle(int* moreWork) override;
  tResultCode handleNextEvent(u32 ms, int* handled) override;
  // One round of the event pump, over every channel or only
  // `onlyChannel`: 1 when nothing was handled, 0 when something was, a
  // failure code otherwise.
  tResultCode handleNextEventInternal(u32 ms, IChannel* onlyChannel);
  // With an IO thread, serves the held requests until none comes within
  // `ms`; without, runs one pump round. Success flag.
  int handleIncomingRequests(u32 ms);
  tResultCode handlePendingWrite(u32 ms) override;
  void setIOThreadID(pthread_t thread) override;
  void endEventWait() override;
  void endWriteWait() override;

  // The load monitors of ordinary requests and of long tasks, which the
  // request handler marks.
  CActivityMonitor_2& requestMonitor() { return m_requestMonitor; }
  CActivityMonitor_2& longTaskMonitor() { return m_longTaskMonitor; }

  // ---- HTTP exchanges (ConnectionManagerHTTP.cpp), for CHTTPExchange.
  // Queues `length` bytes of an answer on `channel`; with `last` the
  // request is answered (the connection's time for the next one begins),
  // with `close` as well the connection closes once they have left, which
  // this call waits for as long as the send time-out allows. Success flag.
  int sendHTTPAnswer(IChannel* channel, const unsigned char* bytes, u32 length, int last, int close);
  // Writes what `channel` has queued, waiting at most `ms`. Success flag.
  int flushHTTPAnswer(IChannel* channel, u32 ms);
  // The login of an HTTP client on `channel` (IHTTPExchange::checkLogin);
  // `turnTaken` when the throttle gave the attempt its turn before. Success
  // flag: 0 for a refusal (error 86) and when the check cannot be made.
  int checkHTTPLogin(IChannel* channel, const CXString& login, const CXString& password, bool turnTaken,
                     int32* outcome, double* waitSeconds, CXString* ticket);

  // ---- Services (IConnectionMgrServices).
  int getActivityQuotient(double* quotient);
  int getHostName(const CXString& address, CXString* name);
  int getHostAddress(const CXString& address, CXString* numeric);

 protected:
  void OnFinalRelease() override;

 private:
  struct CServerObject {
    CInterfacePtr<IMessageSink> sink;
    _GUID classID;
  };
  struct CRegisteredIdle {
    CInterfacePtr<INotifyIdle> handler;
    int busy = 1;
  };
  // The time-out preferences of one sweep, in seconds.
  struct tChannelTimeouts {
    u32 idle = CCommonPreferences::getClientIdleTimeout();
    u32 write = CCommonPreferences::getSendToClientTimeout();
    u32 connecting = CCommonPreferences::getConnectingClientTimeout();
    u32 delay = CCommonPreferences::getDelayAfterDisconnectTimeout();
  };
  // When doIdle last did each of its periodic steps, and how often it ran;
  // 0 until its first call.
  struct tIdleSchedule {
    double lastFullRound = 0;
    double lastUnusedChannelSweep = 0;
    double lastTimeOutSweep = 0;
    u32 calls = 0;
  };

  // The parts of init; each a success flag.
  int createProtocol(const _GUID& protocolClassID);
  // A server's bounds of what one client holds, from its configuration.
  void boundClients();
  int createListeningServer();
  int createSelectors();
  int startThreads(int useIOThread);
  int startThread(std::unique_ptr<CTransportServiceThread>* slot, CTransportServiceThread* thread);
  // Stops the thread of `slot` within `ms` and clears the slot; a thread
  // that has not ended by then is kept until the manager goes, as it may
  // still be inside one of the manager's loops.
  void stopThread(std::unique_ptr<CTransportServiceThread>* slot, u32 ms);
  // Error 21 unless initialised; success flag.
  int requireInit() const;

  // The records to call in this round of doIdle (all in a full round,
  // else one busy record round robin); *moreWork 1 when several are busy.
  int idleRecordsToCall(bool fullRound, u32 call, std::vector<CRegisteredIdle>* records, int* moreWork);
  // Calls the records' handlers with no lock held; keeps those whose
  // answer changed. Success unless a handler failed.
  static int callIdleHandlers(std::vector<CRegisteredIdle>* records, int* moreWork);
  void storeIdleAnswers(const std::vector<CRegisteredIdle>& records);
  // Whether the time-out sweep should close `channel`, and whether that is
  // to be reported.
  int channelTimedOut(IChannel* channel, const tChannelTimeouts& limits, int* report) const;
  // Appends `channel` to the list, without waking the pump: for the pump
  // itself, whose next round selects it anyway.
  int listChannel(IChannel* channel);
  // Takes `channel` out of the list and the selectors, and keeps it for
  // the sweep.
  int forgetChannel(IChannel* channel);
  // Sends the client's last 'Quit' on `channel` at once.
  int sendQuitAtOnce(IChannel* channel);
  // Writes what `channel` has queued on the calling thread, waiting for
  // the socket as long as the send time-out allows, for a pack that must
  // leave before the channel closes. Success flag: 1 when all has left.
  int writeQueuedAtOnce(IChannel* channel);
  // Writes what `channel` has queued on the calling thread as far as its
  // socket takes it without waiting, and leaves the rest to the write
  // thread, which it wakes.
  void writeWithoutWaiting(IChannel* channel);
  // Takes the next channel of those to release; null when there is none.
  CInterfacePtr<IChannel> takeUnusedChannel();
  // ---- Event pump (ConnectionManagerEventPump.cpp). Each a success flag.
  // Accepts one pending connection of the listening server; *accepted 1
  // when it did.
  int acceptConnection(int* accepted);
  // Accepts the connections waiting at the listening server, which the
  // round's select found, up to a bound per round; *accepted 1 when there
  // was one.
  int acceptWaitingConnections(int* accepted);
  // Lists a connection the listening server accepted and admits it among
  // the connections before their logins.
  int listAccepted(IChannel* channel);

  // ---- Connections before their logins (ConnectionManagerChannels.cpp).
  // A server's accepted `channel` joins them; those it pushes out over the
  // bounds are dropped (dropBeforeLogin).
  void admitBeforeLogin(IChannel* channel);
  // After a read of `channel`: the end of its TLS hand-shake, once, when it
  // has come.
  void noteHandshake(IChannel* channel);
  // Drops the connections whose hand-shake or login deadline has passed.
  void dropOverdueBeforeLogin();
  // Closes each of `dropped`, with a line of the security log.
  void dropBeforeLogin(const std::vector<CPreLoginConnections::tDropped>& dropped);
  // Writes a line of the security log for a connection whose peer had not
  // logged in and whose read failed (SecurityLog.h).
  void reportDroppedChannel(IChannel* channel);
  // The channels of this round, with the read (and, unthreaded, write)
  // sets filled; under the channel-list lock.
  int selectChannels(IChannel* onlyChannel, std::vector<CInterfacePtr<IChannel>>* channels);
  // Lets a connection to the listening server end the round's select;
  // whether there is a server to wait on.
  bool watchListeningServer();
  tResultCode selectRound(u32 ms, bool nothingToSelect);
  // Serves what the selector found ready; *handled 1 when a pack was read.
  void serveReadyChannels(tResultCode selected, const std::vector<CInterfacePtr<IChannel>>& channels, int* handled);
  int handleChannelReadEvent(IChannel* channel, int* gotPack);
  // The datagram waiting on a broadcast channel: a server's answer on the
  // client's, a client's request on the server's listen channel. Success
  // flags; the datagram is taken either way.
  int handleBroadcastChannelEvent(IChannel* channel);
  int handleBroadcastListenChannelEvent(IChannel* channel);
  // The datagram's pack, in host order, and its sender. Error 26 for a
  // datagram that holds no pack of its length word. Success flag.
  int readBroadcastPackFrom(IChannel* channel, IPack** pack, IAddress** sender);
  // The client's broadcast channel, opened on first use; with a reference.
  int openBroadcastChannel(IChannel** channel);
  int handleChannelEvent(IChannel* channel, int* gotPack);
  // A reply to its waiter, a request to the queue; in a server, a request
  // past its connection's bound of pending ones that wants an answer gets
  // error 121 instead.
  int routePack(IChannel* channel, IPack* pack);
  // Answers the request `serial` of `channel` with error 121. 1.
  int refusePending(IChannel* channel, u32 serial);
  tRequestQueueing queueingOf(IPack* request) const;
  // Whether the pumping thread serves each request as it reads it (no
  // dispatch threads, and no I/O thread that leaves them to the
  // application's own).
  bool servesRequestsAsRead() const;
  // Serves what waits on the hold queue; *handled becomes 1 when anything
  // did.
  void servePendingOnHold(int* handled);
  void removeChannelQuietly(IChannel* channel);
  void idleStep();

  // ---- Requests (ConnectionManagerRequests.cpp).
  void serveRequest(tRequest* request);
  // Handles the request by its kind; *reply (when one is wanted),
  // *closeChannel, *finishedTarget (the target of a sink that answered
  // 17, to be freed once the reply has left; 0 for none) and *deferred (the
  // request is held, to be served again later) say what follows. Success
  // flag.
  int handleRequestOfKind(const tRequest& request, IPack** reply, int* closeChannel, int* finishedTarget,
                          int* deferred);
  int handleMessageObjectMessage(IPack* pack, IChannel* channel, IPack** reply, int* finishedTarget);
  // The sink of target `id` on `channel` and its context, made the
  // thread's for the call; in a server process only for a logged-in user.
  int enterTarget(int id, IChannel* channel, int quiet, IMessageSink** sink, ISessionContext** context,
                  IUserInfo** user);
  // The 'OMRe' of call `serial` with what the sink returned.
  int buildObjectReply(IPack* request, IChannel* channel, ISessionContext* context, IPack* replyData,
                       IUnknown* replyObject, IPack** reply);
  int handleMessageFreeTarget(IPack* pack, IChannel* channel, int* closeChannel);
  // A client's 'soRQ' (ConnectionManagerConnecting.cpp): its version and
  // user checked, a target of the server object registered for its
  // channel, the 'soAK' in *reply. A login that the throttle makes wait
  // is held (*deferred) and served again at its time; the login's check
  // runs without any lock of the manager's held. Errors: 3015 a client
  // version this server does not speak, 86 no user or a refused login, 87
  // no server object of the class. Success flag.
  int handleMessageServerObjectRequest(const tRequest& request, IPack** reply, int* deferred);
  // The throttle's turn of a login request: 1 to check it now, 0 when it
  // has been held (*deferred) or cannot be.
  int takeLoginTurn(const tRequest& request, const CXString& login, const CXString& address, int* deferred);
  // An HTTP request read from the server port (ConnectionManagerHTTP.cpp):
  // "/ping" and "/hail", or a request a service cannot have, answered as
  // `channel`'s last pack; any other handed to the HTTP service. Success
  // flag: whether it was answered or handed over.
  int handleHTTPRequest(IPack* request, IChannel* channel);
  // The registered HTTP service, with a reference, when `channel` is
  // encrypted; else null.
  CInterfacePtr<IHTTPService> httpServiceFor(IChannel* channel);
  // The server object's check of `user`'s login (its IUserAuthentication,
  // or the system's accounts when it has none), or, with `ticket`, the
  // user the ticket stands for taken as checked; the user is then logged in
  // with the write access it may have (*writeAccess). Every refusal is
  // error 86. Success flag.
  static int authenticate(IMessageSink* sink, const _GUID& serverClassID, CUserInfo* user, int* writeAccess,
                          const CLoginTickets::tTicket* ticket);
  // The ticket of a login request for `user` (kuiCommandTicketLogin) taken
  // away into *ticket: 1 when there is such a request, *valid whether its
  // ticket was good.
  int takeTicketOf(IUserInfo* user, CLoginTickets::tTicket* ticket, bool* valid);
  // Sends the request's reply, or an error reply of the thread's failure;
  // written at once with `atOnce`, as the channel may close after it.
  int sendReply(IChannel* channel, u32 serial, IPack* reply, int handled, int atOnce);

  // ---- The hand-shake's steps (ConnectionManagerConnecting.cpp).
  // Sends 'soRQ' on `channel` and binds `client` to the target of the
  // reply; success flag.
  int requestServerObject(IChannel* channel, const _GUID& serverClassID, const CXString& address, IUserInfo* user,
                          int wantWriteAccess, u32 timeoutMs, IMessageClient* client);
  int takeServerObject(IPack* reply, IChannel* channel, const CXString& address, IUserInfo* user,
                       IMessageClient* client);
  // The server's user of a 'soRQ', rebuilt from its 'cUIN' with the
  // client's address; *info has the reference, *user is the same object.
  int newServerUser(IPack* request, const _GUID& serverClassID, IUserInfo** info, CUserInfo** user);

  // ---- Sending (ConnectionManagerSending.cpp).
  int newObjectMessage(ISessionContext* context, IChannel* channel, int targetID, unsigned method, IPack* data,
                       IMessageSink* replySink, int wantReply, u32* serial, int wantData, int wantTarget,
                       int longTask, IPack** message);
  // Turns the reply of a call into the caller's results.
  tResultCode takeReply(IPack* reply, ISessionContext* context, IChannel* channel, IPack** replyData,
                        ITarget** replyTarget);
  int pollForPack(IChannel* channel, u32 serial, IPack** reply, u32 timeoutMs, int onlyThisChannel);

  // The hook of update messages (umsMessages.h): message 65 in a server
  // process renews the listening server.
  static void handleUpdateMessage(void* manager, int message, void* data);
  int renewListeningServer();
  // The listening server and its broadcast channel, made anew; under the
  // server lock.
  int createListeningServer_locked();
  // The protocol's listening server in m_listeningServer and its first
  // discovery channel in *first; when it cannot be made, why is kept in
  // m_listenFailure instead of as the thread's error. Under the server
  // lock; a success flag.
  int makeServer_locked(IChannel** first);
  // The port of the listening server (IConnectionListening.h).
  int listeningPort(int* port);

  CCthRecursiveLock m_serverObjectLock;
  CCthRecursiveLock m_channelListLock;
  std::vector<CInterfacePtr<IChannel>> m_channels;
  CCthSimpleLock m_unusedChannelLock;
  std::vector<CInterfacePtr<IChannel>> m_channelsToRelease;
  CInterfacePtr<INetworkProto> m_protocol;
  CInterfacePtr<IChannelSelector> m_readSelector;
  CInterfacePtr<IChannelSelector> m_writeSelector;  // threaded managers only
  // The selectors' wake-ups; null for a protocol whose selectors have none.
  CInterfacePtr<IChannelSelectorWakeUp> m_readWakeUp;
  CInterfacePtr<IChannelSelectorWakeUp> m_writeWakeUp;
  CCthSimpleLock m_serverLock;
  CInterfacePtr<IServer> m_listeningServer;
  // Why the protocol could not make the listening server; null while it
  // listens.
  CInterfacePtr<IOrvanErrorInfo> m_listenFailure;
  // The discovery channels of the listening server, one per address.
  std::vector<CInterfacePtr<IChannel>> m_broadcastListenChannels;
  CInterfacePtr<IChannel> m_broadcastChannel;  // under the channel-list lock
  _GUID m_protocolClassID = {};
  int m_serveRequestsInBackground = 0;
  u32 m_dispatchThreadCount = 0;
  int m_threaded = 0;
  u32 m_connectingTimeout = 0;
  CInterfacePtr<IUnknown> m_serverRoot;
  CActivityMonitor_2 m_requestMonitor;
  CActivityMonitor_2 m_longTaskMonitor;
  std::vector<CServerObject> m_serverObjects;
  u32 m_protocolVersion = 3;
  int m_serverProcess = 0;
  std::unique_ptr<CRequestQueue> m_requestQueue;
  // A server's; null elsewhere.
  std::unique_ptr<CPendingRequests> m_pendingRequests;
  std::unique_ptr<CTransportServiceThread> m_ioThread;
  pthread_t m_ioThreadID = {};
  std::unique_ptr<CTransportServiceThread> m_writeThread;
  std::unique_ptr<CTransportServiceThread> m_idleThread;
  std::vector<std::unique_ptr<CTransportServiceThread>> m_endingThreads;
  CWakeEvent m_writeEvent;
  std::unique_ptr<CTargetManager> m_targetManager;
  CCthSimpleLock m_idleLock;
  std::vector<CRegisteredIdle> m_idle;
  // The idle thread's, or that of the pumping thread holding m_idleRun.
  tIdleSchedule m_idleSchedule;
  std::mutex m_idleRun;
  int m_hookInstalled = 0;
  CSerialPackList m_replies;
  // The failed logins of a server process, and the logins made to wait.
  CLoginThrottle m_loginThrottle;
  // The tickets of the logins of HTTP clients that the port checked.
  CLoginTickets m_loginTickets;
  // The service of the port's HTTPS requests, under its lock.
  std::mutex m_httpServiceLock;
  CInterfacePtr<IHTTPService> m_httpService;
  // The connections of a server process whose peers have not logged in.
  CPreLoginConnections m_preLogin;
  std::mutex m_deferredLock;
  std::unique_ptr<CDeferredRequests> m_deferredRequests;
  // The finds of this manager, newest first, and their answers so far, by
  // find ID: under the find lock. findObject sends one request at a time.
  struct tFindRequest {
    _GUID serverClassID;
    u32 findID;
  };
  std::mutex m_findLock;
  std::vector<tFindRequest> m_finds;
  std::map<u32, std::vector<CInterfacePtr<IPack>>> m_findAnswers;
  CCthSimpleLock m_findObjectLock;
  // Lets one thread at a time select and serve the channels; the error of
  // the last read that failed, under it.
  CCthRecursiveLock m_pumpLock;
  unsigned m_lastReadFailure = 0;
  // The pump's times, by the transport clock, and the idle handlers' wish
  // to be called again soon; threads pumping without the I/O thread read
  // and write them outside the pump lock.
  std::atomic<double> m_lastActivity{0};
  std::atomic<double> m_lastIdle{0};
  std::atomic<int> m_moreIdleWork{0};
};

#endif  // CONNECTION_MANAGER_H
