// IOptions3: the whole options tree of the session behind an options view,
// as XML text or as a pack (intf_IOptions.h).
// The slot order is the interface's contract. Every operation returns a
// result code: 0 success, 0x80000001 not provided, 0x80000008 failure.

#ifndef I_OPTIONS3_H
#define I_OPTIONS3_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CXString;
class IPack;

// {C1A046C9-8FC6-4844-A511-6709DFF3927E}
inline constexpr _GUID IID_IOptions3 = {0xC1A046C9, 0x8FC6, 0x4844, {0xA5, 0x11, 0x67, 0x09, 0xDF, 0xF3, 0x92, 0x7E}};

class IOptions3 : public IUnknown {
 public:
  virtual tResultCode getAsXMLString(CXString* xml, int stripByteOrderMark) = 0;
  virtual tResultCode setFromXMLString(const CXString& xml) = 0;
  // The tree with one reference for the caller.
  virtual tResultCode getAsPack(IPack** pack) = 0;
  virtual tResultCode setFromPack(IPack* pack) = 0;

 protected:
  ~IOptions3() = default;
};

#endif  // I_OPTIONS3_H
