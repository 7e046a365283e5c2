// IAuthenticator: what a server plug-in module (IServerPlugInModule.h)
// answers when it authenticates users. Each such module is one
// authentication method of the users catalog, named there by the braced
// text of the module's class ID; the built-in and operating-system methods
// have fixed IDs of their own.
//
// Texts are NUL-terminated UTF-16 buffers allocated with the base
// library's string functions and freed by the caller. Every operation
// returns 0 on success and the plug-in's failure otherwise. The slot order
// is the contract with plug-in modules outside this system.

#ifndef I_AUTHENTICATOR_H
#define I_AUTHENTICATOR_H

#include "IUnknown.h"

// {C4B601AA-7F67-4E4D-BC53-68433B4A7F5F}
inline constexpr _GUID IID_IAuthenticator = {
    0xC4B601AA, 0x7F67, 0x4E4D, {0xBC, 0x53, 0x68, 0x43, 0x3B, 0x4A, 0x7F, 0x5F}};

// The authentication methods that need no plug-in: the users catalog's
// own passwords, and the operating system's logins.
// {98CA1422-0171-4D1D-8B84-8CDDA4AB70AE}
inline constexpr _GUID AUTHENTICATION_METHOD_UID_BUILTIN = {
    0x98CA1422, 0x0171, 0x4D1D, {0x8B, 0x84, 0x8C, 0xDD, 0xA4, 0xAB, 0x70, 0xAE}};
// {98CA1423-0171-4D1D-8B84-8CDDA4AB70AE}
inline constexpr _GUID AUTHENTICATION_METHOD_UID_SYSTEM = {
    0x98CA1423, 0x0171, 0x4D1D, {0x8B, 0x84, 0x8C, 0xDD, 0xA4, 0xAB, 0x70, 0xAE}};

class IAuthenticator : public IUnknown {
 public:
  // The method's name for users in `language`, a new text; an empty one,
  // or one holding "***", means the module has no name in that language.
  virtual tResultCode getDisplayName(unsigned language, unsigned short** name) = 0;

 protected:
  ~IAuthenticator() = default;
};

#endif  // I_AUTHENTICATOR_H
