// ISessionContext: on whose behalf a thread works. A session context
// carries the user information of a session (IUserInfo.h) and a few
// per-session objects that server components cache in it: a temporary-file
// object, the catalog manager server and the collections of the categories
// the user may see. The network transport makes one per connection and sets
// it as the current context of each dispatch thread before it calls a
// server object; local sessions set their own. scSessionContext.h has the
// functions that make contexts and keep the current one per thread.
//
// Every operation returns 0, or kcomFailure. The slot order below is the
// interface's contract.

#ifndef I_SESSION_CONTEXT_H
#define I_SESSION_CONTEXT_H

#include "IUnknown.h"

class IUserContext;
class IUserInfo;

// {9212D5D5-A374-4AA0-A31F-8F9EC3250C95}
inline constexpr _GUID IID_ISessionContext = {
    0x9212D5D5, 0xA374, 0x4AA0, {0xA3, 0x1F, 0x8F, 0x9E, 0xC3, 0x25, 0x0C, 0x95}};

class ISessionContext : public IUnknown {
 public:
  // The session's user information with a reference added; fails (error
  // 8000) when the context has none.
  virtual tResultCode getUserInfo(IUserInfo** out) = 0;
  // The user context attached to the user information; fails (error 8000)
  // without user information, and when none is attached.
  virtual tResultCode getUserContext(IUserContext** out) = 0;
  // The session's temporary-file object with a reference added, made by
  // `create` on the first call (create's flag is then the result) and
  // shared by every later call. A null `out` does nothing and succeeds.
  virtual tResultCode getTempFile(int (*create)(IUnknown**), IUnknown** out) = 0;
  // Stores a collection under `key` (a catalog ID), taking over the caller's
  // reference and releasing the one it replaces. The context closes it
  // (ICollection::close) when it is destroyed.
  virtual tResultCode putAllAccessibleCategoriesCollection(int key, IUnknown* collection) = 0;
  // The collection stored under `key`, or null; no reference is added, the
  // context keeps ownership.
  virtual tResultCode getAllAccessibleCategoriesCollection(int key, IUnknown** out) = 0;
  // Stores the catalog manager server with a reference (null clears it).
  virtual tResultCode setDBManagerServer(IUnknown* server) = 0;
  // The stored catalog manager server (possibly null) with a reference
  // added; a null `out` is allowed.
  virtual tResultCode getDBManagerServer(IUnknown** out) = 0;

 protected:
  ~ISessionContext() = default;
};

#endif  // I_SESSION_CONTEXT_H
