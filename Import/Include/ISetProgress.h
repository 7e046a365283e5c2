// ISetProgress and the progress components: how a long operation on a
// server reports to the client that asked for it (IProgress.h).
//
// The client makes a progress client (CLSID_CProgressClient), gives it its
// own progress with setIProgress and passes it as the reply sink of its
// request; the server makes a progress server (CLSID_CProgressServer) for
// IID_IMessageClient, binds it to the target the request brought (init) and
// uses it as its IProgress. Every call of the server's progress becomes a
// message to the client's; the client's cancel comes back and makes the
// server's getCanceled answer 1. CLSID_CProgressDialog is the local
// progress of a process without a user interface of its own.
//
// Every operation returns 0 or kcomFailure. The slot order below is the
// interface's contract.

#ifndef I_SET_PROGRESS_H
#define I_SET_PROGRESS_H

#include "IUnknown.h"

class IProgress;

// {DB0ED321-F661-11D2-A775-0000C000CDD3}
inline constexpr _GUID IID_ISetProgress = {
    0xDB0ED321, 0xF661, 0x11D2, {0xA7, 0x75, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};
// {22216700-56ED-11D2-83EF-008048E85C63}
inline constexpr _GUID CLSID_CProgressServer = {
    0x22216700, 0x56ED, 0x11D2, {0x83, 0xEF, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};
// {AD8AFF50-5868-11D2-AE52-008048E85C63}
inline constexpr _GUID CLSID_CProgressClient = {
    0xAD8AFF50, 0x5868, 0x11D2, {0xAE, 0x52, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};
// {32047570-5935-11D2-AE53-008048E85C63}
inline constexpr _GUID CLSID_CProgressDialog = {
    0x32047570, 0x5935, 0x11D2, {0xAE, 0x53, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};

class ISetProgress : public IUnknown {
 public:
  // The local progress that the progress client drives (null: none).
  virtual tResultCode setIProgress(IProgress* progress) = 0;

 protected:
  ~ISetProgress() = default;
};

#endif  // I_SET_PROGRESS_H
