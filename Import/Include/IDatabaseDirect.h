// IDatabaseDirect: the engine's own table objects behind a catalog opened
// in the caller's process, for code that works on the engine directly.

#ifndef I_DATABASE_DIRECT_H
#define I_DATABASE_DIRECT_H

#include "IUnknown.h"

class CXString;
class ITable;
class IUserInfo;

// {7DA65FF0-A8CB-11D4-A035-0080AD783050}
inline constexpr _GUID IID_IDatabaseDirect = {
    0x7DA65FF0, 0xA8CB, 0x11D4, {0xA0, 0x35, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

class IDatabaseDirect : public IUnknown {
 public:
  // The engine table of that name; `user` is not used.
  virtual tResultCode getTable(const CXString& name, IUserInfo* user, ITable** table) = 0;

 protected:
  ~IDatabaseDirect() = default;
};

#endif  // I_DATABASE_DIRECT_H
