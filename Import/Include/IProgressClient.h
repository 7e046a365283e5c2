// IProgressClient: the window that shows a local progress (IProgress.h),
// for a caller that places its own dialogs beside it. A progress without a
// window answers none. The slot order below is the interface's contract.

#ifndef I_PROGRESS_CLIENT_H
#define I_PROGRESS_CLIENT_H

#include "IUnknown.h"

struct CP_Window;

// {B9C0262C-1F44-457F-B233-9C1540090933}
inline constexpr _GUID IID_IProgressClient = {
    0xB9C0262C, 0x1F44, 0x457F, {0xB2, 0x33, 0x9C, 0x15, 0x40, 0x09, 0x09, 0x33}};

class IProgressClient : public IUnknown {
 public:
  // *window null when the progress has none; 0.
  virtual tResultCode getDialogWindow(CP_Window** window) = 0;

 protected:
  ~IProgressClient() = default;
};

#endif  // I_PROGRESS_CLIENT_H
