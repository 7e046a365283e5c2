// IDatabaseClient: a served catalog as a client holds it, handed out by the
// server root (IServerDatabases::openCatalog), and IRemoteDatabase, its part
// that asks the server to close the catalog for everyone. Only what the
// class library asks of them is declared here; the rest comes with the
// remote catalogs.

#ifndef I_DATABASE_CLIENT_H
#define I_DATABASE_CLIENT_H

#include "IUnknown.h"

class CXString;

// {58D0B201-8043-453B-86EF-C1F2EF5136E5}
inline constexpr _GUID IID_IDatabaseClient = {
    0x58D0B201, 0x8043, 0x453B, {0x86, 0xEF, 0xC1, 0xF2, 0xEF, 0x51, 0x36, 0xE5}};
// {5E2B7C14-4A3D-4E8F-B1C2-D3E4F5A6B7C8}
inline constexpr _GUID IID_IRemoteDatabase = {
    0x5E2B7C14, 0x4A3D, 0x4E8F, {0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0xA6, 0xB7, 0xC8}};

// Every operation returns 0 on success and a failing result code otherwise.
class IDatabaseClient : public IUnknown {
 public:
  // Drops the client's cached table and string-list proxies and marks it
  // closed; fails when the client has no connection to its server object.
  virtual tResultCode close() = 0;

 protected:
  ~IDatabaseClient() = default;
};

class IRemoteDatabase : public IUnknown {
 public:
  // Asks the server to close the catalog, telling its connected clients the
  // disconnect time and the message.
  virtual tResultCode closeDatabaseAtServer(unsigned disconnectTime, const CXString& message) = 0;

 protected:
  ~IRemoteDatabase() = default;
};

#endif  // I_DATABASE_CLIENT_H
