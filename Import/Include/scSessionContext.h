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

}  // extern "C"

// Runs the calling thread, while it lives, as the server itself: no current
// session context, so no current user and every right. It comes back at
// its end. For the records the server keeps of its own on a user's request
// thread (the search statistics, the comments of the sites community),
// after the user's part has been checked.
class CscActingAsServer {
 public:
  CscActingAsServer();
  ~CscActingAsServer();
  CscActingAsServer(const CscActingAsServer&) = delete;
  CscActingAsServer& operator=(const CscActingAsServer&) = delete;

 private:
  ISessionContext* m_saved = nullptr;
};

#endif  // SC_SESSION_CONTEXT_H
