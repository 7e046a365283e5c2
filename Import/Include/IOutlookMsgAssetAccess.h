// IOutlookMsgAssetAccess: the message store's own interface of an
// attachment of an Outlook message seen as an asset, by which the store
// tells an attachment from any other asset and reaches the raw bytes of its
// 8-bit name streams (compared as bytes, never converted). Answered only by
// the message store's attachment accesses.

#ifndef I_OUTLOOK_MSG_ASSET_ACCESS_H
#define I_OUTLOOK_MSG_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

// {FF7F0DC0-5483-4A07-844A-39D513E2C3DF}
inline constexpr _GUID IID_IOutlookMsgAssetAccess = {
    0xFF7F0DC0, 0x5483, 0x4A07, {0x84, 0x4A, 0x39, 0xD5, 0x13, 0xE2, 0xC3, 0xDF}};

class IOutlookMsgAssetAccess : public IUnknown {
 public:
  // The whole 8-bit file-name stream, and the whole 8-bit long-file-name
  // stream, each in a new block (its size from ommGetPtrSize) that the
  // caller frees with ommDisposePtr. 0, or 0x80000008 when the stream is
  // missing.
  virtual tResultCode getNameAscii(unsigned char** bytes) = 0;
  virtual tResultCode getLongNameAscii(unsigned char** bytes) = 0;

 protected:
  ~IOutlookMsgAssetAccess() = default;
};

#endif  // I_OUTLOOK_MSG_ASSET_ACCESS_H
