// CLoginHold: one thing that a login holds on the server, counted against
// that login's bound, so that one client cannot take the server's memory,
// files and descriptors for itself (a program that makes collections and
// never closes them), while every other login goes on.
//
// A login is a session context (ISessionContext.h): the transport makes one
// at each login and sets it on every thread that serves the login's
// requests, and forgets it when the login's connection goes. A thread
// without a session context works for this process itself and holds
// without bound.
//
// A bound is a setting of the predefined preferences (the server's
// configuration), read at each take, with the module error that refuses
// it, whose text names the bound by a "%s" ("This login holds 1,024
// collections: close some before making more."). Holds are counted from
// their take to their release (or destruction). Thread-safe.

#ifndef LOGIN_HOLD_H
#define LOGIN_HOLD_H

#include "CInterfacePtr.h"
#include "ISessionContext.h"

// A kind of thing held: the setting of its bound and the error past it.
struct tLoginBound {
  const char* setting;
  int error;
};

// The collections of a login: "MaxCollectionsPerLogin", error 520.
extern const tLoginBound kgdbLoginCollections;

class CLoginHold {
 public:
  CLoginHold() = default;
  ~CLoginHold() { release(); }
  CLoginHold(const CLoginHold&) = delete;
  CLoginHold& operator=(const CLoginHold&) = delete;

  // Counts one of `bound`'s kind for the calling thread's login: 1, or 0
  // with the bound's error (the bound as its parameter) when the login
  // holds as many as its bound allows. 1 without a login.
  // REQUIRES: nothing taken yet.
  int take(const tLoginBound& bound);
  // Gives back what take counted; nothing when it counted nothing.
  void release();

  // How many of `bound`'s kind `login` holds now (for tests).
  static unsigned heldBy(const tLoginBound& bound, ISessionContext* login);

 private:
  const tLoginBound* m_bound = nullptr;
  CInterfacePtr<ISessionContext> m_login;
};

#endif  // LOGIN_HOLD_H
