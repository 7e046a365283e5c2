// IProgress: how a long operation reports its progress and learns that the
// user wants it to stop, also across components and processes. The caller
// of an operation passes one in, or none: every use is skipped without one.
//
// An operation sets a caption (setString), a range (setMaxValue) and its
// position in it (setValue, addValue), and asks getCanceled from time to
// time; once that answers non-zero it stops with its own cancellation
// handling. Every operation returns 0 or kcomFailure. The slot order below
// is the interface's contract.

#ifndef I_PROGRESS_H
#define I_PROGRESS_H

#include "IUnknown.h"

class CXString;

// {99E7A730-3DB8-11D2-8CB2-0000C000CDD3}
inline constexpr _GUID IID_IProgress = {0x99E7A730, 0x3DB8, 0x11D2, {0x8C, 0xB2, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class IProgress : public IUnknown {
 public:
  // Starts a new run with a caption. `option` is passed on to whatever shows
  // the progress, which decides its meaning.
  virtual tResultCode init(const CXString& text, int canCancel, int option) = 0;
  virtual tResultCode setMaxValue(unsigned long long maximum) = 0;
  virtual tResultCode setString(const CXString& text) = 0;
  virtual tResultCode setValue(unsigned long long value) = 0;
  virtual tResultCode addValue(unsigned long long amount) = 0;
  // *canceled becomes non-zero once the user has asked to stop.
  virtual tResultCode getCanceled(int* canceled) = 0;

 protected:
  ~IProgress() = default;
};

#endif  // I_PROGRESS_H
