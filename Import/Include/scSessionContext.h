// The current session context of each thread (ISessionContext.h), the
// questions code asks of it without having the session passed down (the
// current user, the version of the current client), and the text form of
// user unique IDs: "U:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:<login name>".
//
// Flags: 1 success, 0 failure.

#ifndef SC_SESSION_CONTEXT_H
#define SC_SESSION_CONTEXT_H

class CXString;
class ISessionContext;
class IUserContext;
class IUserInfo;

// The login name of the pseudo-user on whose behalf a server, or a
// server-side process, works when no session is current.
inline constexpr char kscServerUserName[] = ".__VelmoraServer";

extern "C" {

// Makes a session context holding `user` (may be null) with a reference,
// and hands out its ISessionContext with one reference in *out. Error 1000
// when it cannot be made.
int scCreateSessionContext(IUserInfo* user, void** out);
// Makes `context` (may be null) the calling thread's current context: the
// thread keeps one reference to it and releases the one it held. Returns 1.
int scSetCurrentSessionContext(ISessionContext* context);
// The calling thread's current context with a reference added; 0 (no
// error) when there is none.
int scGetCurrentSessionContext(ISessionContext** out);
// The user information of the current context with a reference added; 0
// without a current context (no error), and error 8000 when the context
// has none.
int scGetCurrentUserInfo(IUserInfo** out);
// The product version of the current session's client (0x00MMmmpp), or
// kuiClientVersionDefault (IUserInfo.h) when there is no current user
// information or it cannot tell.
unsigned scGetCurrentClientVersion();

// The unique ID of `user`; without one, of the current session's user (its
// user context must answer, else failure); without a session on this
// thread, of the server pseudo-user in a server or server-side process, and
// otherwise of the operating-system user (an empty name when the login name
// is unknown).
int scGetUserUID(IUserContext* user, CXString* out);
// Sets *out to the unique ID text of the user called `name`. Returns 1.
int scGetUserUIDByName(const CXString* name, CXString* out);
// 1 while the calling thread serves a client's request in a server process
// (CscServedRequest below) and does not act as the server (CscActingAsServer).
int scIsServingRequest();

}  // extern "C"

// Marks the calling thread, while it lives, as serving a client's request
// in a server process; the connection manager makes one around each
// request it serves. Such a thread always carries its caller: the catalog
// engine, which gives a thread without a current user every right (its own
// maintenance threads have none), asserts so in a debug build.
class CscServedRequest {
 public:
  CscServedRequest();
  ~CscServedRequest();
  CscServedRequest(const CscServedRequest&) = delete;
  CscServedRequest& operator=(const CscServedRequest&) = delete;
};

// Runs the calling thread, while it lives, as the server itself: no current
// session context, so no current user and every right, and no request
// served. Both come back at its end. For the records the server keeps of
// its own on a user's request thread (the search statistics, the comments
// of the sites community), after the user's part has been checked.
class CscActingAsServer {
 public:
  CscActingAsServer();
  ~CscActingAsServer();
  CscActingAsServer(const CscActingAsServer&) = delete;
  CscActingAsServer& operator=(const CscActingAsServer&) = delete;

 private:
  ISessionContext* m_saved = nullptr;
  int m_servedRequests = 0;
};

#endif  // SC_SESSION_CONTEXT_H
