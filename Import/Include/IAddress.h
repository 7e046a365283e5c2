// IAddress: a network endpoint as a text, host, colon, port ("server:9287"),
// where the host is a name or a dotted IPv4 address. The transport makes
// address objects for the peers of its channels and for the senders of
// datagrams. Every operation returns 0 or kcomFailure; a null out-argument
// is error 10 of OrvanComponents. The slot order below is the interface's
// contract.

#ifndef I_ADDRESS_H
#define I_ADDRESS_H

#include "IUnknown.h"

class CXString;

// {784631E0-2DCD-11D2-83D6-008048E85C63}
inline constexpr _GUID IID_IAddress = {0x784631E0, 0x2DCD, 0x11D2, {0x83, 0xD6, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};

class IAddress : public IUnknown {
 public:
  // Host = the text before the first colon (all of it without one), port =
  // the decimal number after it, cut to 16 bits. Anything after the digits,
  // or a text without colon that is not all digits, is error 22; what was
  // set is kept.
  virtual tResultCode setFromString(const CXString& text) = 0;
  // "host:port", the port in decimal.
  virtual tResultCode getAsString(CXString* text) = 0;
  // The host's name: a dotted address is looked up in reverse (through the
  // process's host-name cache), any other host text comes back unchanged.
  virtual tResultCode getHostAddressAsString(CXString* text) = 0;
};

#endif  // I_ADDRESS_H
