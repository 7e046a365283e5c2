// IOptions2: application options that can serve the option values of one
// catalog. The server root asks its application options for it when a
// client wants the options of a catalog (or of the server itself): it binds
// them to the catalog, hands them to the options' server object and then
// ends the binding. The slot order is the interface's contract.

#ifndef I_OPTIONS2_H
#define I_OPTIONS2_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IDatabase;

// {B7629411-6622-11D5-A0CF-0080AD783050}
inline constexpr _GUID IID_IOptions2 = {0xB7629411, 0x6622, 0x11D5, {0xA0, 0xCF, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

class IOptions2 : public IUnknown {
 public:
  // The options to serve are those of `catalog`; null: the server's own.
  virtual tResultCode bindToCatalog(IDatabase* catalog) = 0;
  // The object that serves them has taken them.
  virtual tResultCode bindingDone() = 0;

 protected:
  ~IOptions2() = default;
};

#endif  // I_OPTIONS2_H
