// ISuperCollectionClient: the client of a server's collection of one table
// over several of its catalogs (IServerDatabases::createSuperCollection),
// which the multi-catalog collections wrap. Its operations come with the
// remote catalogs.

#ifndef I_SUPER_COLLECTION_CLIENT_H
#define I_SUPER_COLLECTION_CLIENT_H

#include "IUnknown.h"

// {506D3C9D-A209-4A16-BDD4-7B9AB543BF00}
inline constexpr _GUID IID_ISuperCollectionClient = {
    0x506D3C9D, 0xA209, 0x4A16, {0xBD, 0xD4, 0x7B, 0x9A, 0xB5, 0x43, 0xBF, 0x00}};

class ISuperCollectionClient : public IUnknown {
 protected:
  ~ISuperCollectionClient() = default;
};

#endif  // I_SUPER_COLLECTION_CLIENT_H
