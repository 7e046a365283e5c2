// IServerPlugInModule and IServerPlugInModule2: what a server plug-in
// implements, a component module registered in CATID_ServerPlugInModule
// (ComponentCategories.h) that the catalog server loads at start-up. The
// server gives each module its server object and its options, passes it
// idle time and routes clients' messages to it; a module that also answers
// ICatalogTransaction (ICatalogTransaction.h) takes part in table changes.
//
// Texts are NUL-terminated UTF-16 buffers allocated with the base
// library's string functions; a text a plug-in returns is freed by the
// server. Every operation returns 0 on success, and a plug-in's failure
// otherwise. The slot orders and identifiers are the contract with plug-in
// modules outside this system.

#ifndef I_SERVER_PLUG_IN_MODULE_H
#define I_SERVER_PLUG_IN_MODULE_H

#include "IUnknown.h"

class IClientInfo;
class IOptions;

// {01EB0D40-3ADF-11D4-9FE3-0080AD783050}
inline constexpr _GUID IID_IServerPlugInModule = {
    0x01EB0D40, 0x3ADF, 0x11D4, {0x9F, 0xE3, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {47DC2508-86E8-4874-BA2C-DD8633B7B58D}
inline constexpr _GUID IID_IServerPlugInModule2 = {
    0x47DC2508, 0x86E8, 0x4874, {0xBA, 0x2C, 0xDD, 0x86, 0x33, 0xB7, 0xB5, 0x8D}};

// Required of every server plug-in.
class IServerPlugInModule : public IUnknown {
 public:
  // Once, before any other call; a failure leaves the module out.
  virtual tResultCode initialize(IUnknown* server, IOptions* serverOptions) = 0;
  // The module's name in `language`, a new text.
  virtual tResultCode getName(unsigned language, unsigned short** name) = 0;

 protected:
  ~IServerPlugInModule() = default;
};

// Optional: idle time and binary messages of clients.
class IServerPlugInModule2 : public IUnknown {
 public:
  // *wantsMoreTime non-zero asks to be called again soon.
  virtual tResultCode doIdle(int* wantsMoreTime) = 0;
  // A client's message of `size` bytes; a reply of *replySize bytes in
  // *reply (may stay null), given back through freeReply once copied.
  virtual tResultCode handleMessage(IClientInfo* client, const unsigned char* data, unsigned size,
                                    unsigned char** reply, unsigned* replySize) = 0;
  virtual tResultCode freeReply(unsigned char* reply, unsigned replySize) = 0;

 protected:
  ~IServerPlugInModule2() = default;
};

#endif  // I_SERVER_PLUG_IN_MODULE_H
