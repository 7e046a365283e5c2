// ICollectionServer: what server code in the same process asks of the
// server object of one collection beyond its messages: the engine objects
// behind it.

#ifndef I_COLLECTION_SERVER_H
#define I_COLLECTION_SERVER_H

#include "IUnknown.h"

class ICollection;
class IDatabase;

// {33694E4D-EEE5-4076-B726-732AA82F707E}
inline constexpr _GUID IID_ICollectionServer = {
    0x33694E4D, 0xEEE5, 0x4076, {0xB7, 0x26, 0x73, 0x2A, 0xA8, 0x2F, 0x70, 0x7E}};

class ICollectionServer : public IUnknown {
 public:
  // Each hands out the engine object with a reference, or null when there
  // is none; always 0.
  virtual tResultCode getDatabase(IDatabase** database) = 0;
  virtual tResultCode getCollection(ICollection** collection) = 0;

 protected:
  ~ICollectionServer() = default;
};

#endif  // I_COLLECTION_SERVER_H
