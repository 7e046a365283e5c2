// IServerDatabases: the client proxy of a catalog server's root object, as a
// logged-in session reaches the server. Only what a session asks of it at
// initialisation is declared here; the rest of the interface comes with the
// server root.

#ifndef I_SERVER_DATABASES_H
#define I_SERVER_DATABASES_H

#include "IUnknown.h"

class IOptionsMgr;
class IUserContext;

// {0C1E6A52-8E3B-4F0D-9A27-5B6C1D3E7F41}
inline constexpr _GUID IID_IServerDatabases = {
    0x0C1E6A52, 0x8E3B, 0x4F0D, {0x9A, 0x27, 0x5B, 0x6C, 0x1D, 0x3E, 0x7F, 0x41}};

// Every operation returns 0 on success and a failing result code otherwise.
class IServerDatabases : public IUnknown {
 public:
  // A client of the server's options store for the logged-in user; it also
  // offers IOptionsMgrClient and INotifyOptionsMgr.
  virtual tResultCode createOptionsMgrClient(IOptionsMgr** client) = 0;
  // The logged-in user's context at the server.
  virtual tResultCode getUserContext(IUserContext** context) = 0;

 protected:
  ~IServerDatabases() = default;
};

#endif  // I_SERVER_DATABASES_H
