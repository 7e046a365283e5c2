// IServerInfo: what a catalog server tells its clients about itself, asked
// of the root proxy (IServerDatabases.h). The rest of the interface comes
// with the server root.

#ifndef I_SERVER_INFO_H
#define I_SERVER_INFO_H

#include "IUnknown.h"

class CXString;
class IPack;

// {5E2B7C12-4A3D-4E8F-B1C2-D3E4F5A6B7C8}
inline constexpr _GUID IID_IServerInfo = {0x5E2B7C12, 0x4A3D, 0x4E8F, {0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0xA6, 0xB7, 0xC8}};

// Every operation returns 0 on success and a failing result code otherwise.
class IServerInfo : public IUnknown {
 public:
  // The base addresses of the server's web pages, with a reference.
  virtual tResultCode getBaseWebURLs(IPack** urls) = 0;
  // The text of the server's versions.txt.
  virtual tResultCode getContentOfVersionsTxt(CXString* text) = 0;

 protected:
  ~IServerInfo() = default;
};

#endif  // I_SERVER_INFO_H
