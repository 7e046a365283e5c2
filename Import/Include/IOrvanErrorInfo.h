// Error objects and error lists: the interfaces through which a failure's
// details travel beside its result (uerErrors.h records them).
//
// An error object holds an error number, a native (operating-system or
// library) number, the message text, its parameter, a native message, the
// module name, the source file and line. Every getter of a field that was
// never set returns kcomFailure and leaves its output untouched. A text
// getter copies into a counted string of `size` bytes (516 for a whole
// uisString255), at most (size - 4) / 2 units.
//
// An error list holds (label, error) pairs in order; each error with one
// reference and each label as its own copy.
//
// Both classes are components of OrvanComponents, created by class ID.

#ifndef I_ORVAN_ERROR_INFO_H
#define I_ORVAN_ERROR_INFO_H

#include "IUnknown.h"

class CXString;
struct uisString255;

// {F9EF69E0-27D5-11D2-B8B2-0000C05CF0F8}
inline constexpr _GUID CLSID_OrvanError = {
    0xF9EF69E0, 0x27D5, 0x11D2, {0xB8, 0xB2, 0x00, 0x00, 0xC0, 0x5C, 0xF0, 0xF8}};
// {B163E9A0-27D8-11D2-B8B2-0000C05CF0F8}
inline constexpr _GUID IID_IOrvanErrorInfo = {
    0xB163E9A0, 0x27D8, 0x11D2, {0xB8, 0xB2, 0x00, 0x00, 0xC0, 0x5C, 0xF0, 0xF8}};
// {00A6B310-9133-11D2-8F67-0000C0E166DC}
inline constexpr _GUID CLSID_COrvanErrorList = {
    0x00A6B310, 0x9133, 0x11D2, {0x8F, 0x67, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// {DF91F870-9131-11D2-8F67-0000C0E166DC}
inline constexpr _GUID IID_IOrvanErrorList = {
    0xDF91F870, 0x9131, 0x11D2, {0x8F, 0x67, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

class IOrvanErrorInfo : public IUnknown {
 public:
  // Shows the error to the user, unless the product has no user interface
  // (then kcomFailure), and marks it handled.
  virtual tResultCode showError() = 0;
  // Marks the error handled, so that it is never shown.
  virtual tResultCode ignoreError() = 0;

  virtual tResultCode setNumber(unsigned number) = 0;
  virtual tResultCode setNativeNumber(unsigned number) = 0;
  virtual tResultCode setMessage(const CXString& text) = 0;
  virtual tResultCode setMessageParam(const CXString& text) = 0;
  virtual tResultCode setNativeMessage(const CXString& text) = 0;
  virtual tResultCode setModuleName(const CXString& text) = 0;
  virtual tResultCode setFileName(const CXString& text) = 0;
  virtual tResultCode setLineNumber(unsigned line) = 0;

  virtual tResultCode getNumber(unsigned* number) = 0;
  virtual tResultCode getNativeNumber(unsigned* number) = 0;
  virtual tResultCode getMessage(uisString255* text, unsigned size) = 0;
  virtual tResultCode getMessageParam(uisString255* text, unsigned size) = 0;
  virtual tResultCode getNativeMessage(uisString255* text, unsigned size) = 0;
  virtual tResultCode getModuleName(uisString255* text, unsigned size) = 0;
  virtual tResultCode getFileName(uisString255* text, unsigned size) = 0;
  virtual tResultCode getLineNumber(unsigned* line) = 0;

  // The text users see: the message ("???" without one) with the parameter
  // in place of its first "%s", or in front of it followed by ": " when the
  // message has no "%s" and the parameter is not empty; a non-empty `prefix`
  // goes in front of the message followed by " : ". Always succeeds.
  virtual tResultCode getErrorMessageString(CXString* text, const CXString* prefix) = 0;

 protected:
  ~IOrvanErrorInfo() = default;
};

class IOrvanErrorList : public IUnknown {
 public:
  // Appends `error` (adding a reference, marking it ignored) with a copy of
  // the NUL-terminated `label`; kcomFailure and no change when the list
  // cannot grow.
  virtual tResultCode add(unsigned short* label, IOrvanErrorInfo* error) = 0;
  // Hands a non-empty list to the error output and marks the list shown.
  virtual tResultCode showErrors() = 0;
  // Marks the list handled.
  virtual tResultCode ignoreErrors() = 0;
  virtual tResultCode countErrors(unsigned* count) = 0;
  // The error at `index` with a reference added and, when `label` is given,
  // a new copy of its label that the caller frees with uStringDispose;
  // kcomFailure for an index outside the list.
  virtual tResultCode getIndError(unsigned index, unsigned short** label, IOrvanErrorInfo** error) = 0;
  // Releases every error and frees every label, from the front. The list's
  // final release does the same.
  virtual tResultCode removeAllErrors() = 0;

 protected:
  ~IOrvanErrorList() = default;
};

#endif  // I_ORVAN_ERROR_INFO_H
