// IOptionsMgrServer: what the options store offers beside IOptionsMgr to
// code of its own process (a server's store; its client proxy does not
// answer it). Declared as far as the class library uses it: the options
// store extends this declaration behind the operations below without
// changing their slots.

#ifndef I_OPTIONS_MGR_SERVER_H
#define I_OPTIONS_MGR_SERVER_H

#include "IUnknown.h"

class CXString;
class IFileRef;

// {9DA2216E-AFFC-4604-AE98-AF74B96A2C23}
inline constexpr _GUID IID_IOptionsMgrServer = {
    0x9DA2216E, 0xAFFC, 0x4604, {0xAE, 0x98, 0xAF, 0x74, 0xB9, 0x6A, 0x2C, 0x23}};

// Every operation returns 0 on success and a failing result code
// (0x80000008) otherwise.
class IOptionsMgrServer : public IUnknown {
 public:
  // Writes every change not yet written to the option files.
  virtual tResultCode close() = 0;
  // A new reference to the file `fileName` (the folder itself for an empty
  // name) in the server's options folder ("Server" inside the options
  // folder, made when missing) when `server` is non-zero, else in the
  // options folder of the user of that UID.
  virtual tResultCode getOptionsFileRef(const CXString& userUID, const CXString& fileName, int server,
                                        IFileRef** ref) = 0;

 protected:
  ~IOptionsMgrServer() = default;
};

#endif  // I_OPTIONS_MGR_SERVER_H
