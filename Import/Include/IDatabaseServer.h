// IDatabaseServer: what the server root asks of the server object of one
// published catalog beyond its messages.

#ifndef I_DATABASE_SERVER_H
#define I_DATABASE_SERVER_H

#include "IUnknown.h"

class CXString;

// {6E1B7C44-2D9A-4F58-8C31-A5E07D9B4F12}
inline constexpr _GUID IID_IDatabaseServer = {
    0x6E1B7C44, 0x2D9A, 0x4F58, {0x8C, 0x31, 0xA5, 0xE0, 0x7D, 0x9B, 0x4F, 0x12}};

class IDatabaseServer : public IUnknown {
 public:
  // *connected 1 when a client of the catalog is logged in under
  // `loginName`; 0 or a failing result code.
  virtual tResultCode isUserConnected(const CXString& loginName, int* connected) = 0;

 protected:
  ~IDatabaseServer() = default;
};

#endif  // I_DATABASE_SERVER_H
