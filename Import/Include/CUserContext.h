// CUserContext: the logged-in user of a session, where the class library
// makes its permission and set-access tests. It comes with the sessions;
// until then its operations fail as not implemented (error 0x80000001).

#ifndef C_USER_CONTEXT_H
#define C_USER_CONTEXT_H

class CXString;

class CUserContext {
 public:
  // The user's unique ID ("U:{guid}:login"): 1, or 0.
  int getUniqueUserID(CXString* id);
};

#endif  // C_USER_CONTEXT_H
