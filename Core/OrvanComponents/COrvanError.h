// COrvanError: the error object (IOrvanErrorInfo.h, CLSID_OrvanError) that
// the base library's error recorder (uerErrors.h) creates for every error
// raised, fills and keeps per thread.
//
// Five texts (message, message parameter, module name, source file name,
// native message), each cut to 256 UTF-16 units when set, and three numbers
// (error number, native number, line); a getter fails for a field never set.
// Every field is guarded by the object's lock, so one error can be filled
// and read from several threads, and every operation runs with the calling
// thread's error mode silent, so that it raises no error of its own.

#ifndef CORVAN_ERROR_H
#define CORVAN_ERROR_H

#include <atomic>

#include "CCthSimpleLock.h"
#include "COrvanObjectFactory.h"
#include "IOrvanErrorInfo.h"
#include "uisString.h"

class COrvanError : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(COrvanError)
 public:
  COrvanError();
  ~COrvanError() override;

  ORVAN_BEGIN_INTERFACE_PART(IOrvanErrorInfo, IOrvanErrorInfo)
  tResultCode showError() override;
  tResultCode ignoreError() override;
  tResultCode setNumber(unsigned number) override;
  tResultCode setNativeNumber(unsigned number) override;
  tResultCode setMessage(const CXString& text) override;
  tResultCode setMessageParam(const CXString& text) override;
  tResultCode setNativeMessage(const CXString& text) override;
  tResultCode setModuleName(const CXString& text) override;
  tResultCode setFileName(const CXString& text) override;
  tResultCode setLineNumber(unsigned line) override;
  tResultCode getNumber(unsigned* number) override;
  tResultCode getNativeNumber(unsigned* number) override;
  tResultCode getMessage(uisString255* text, unsigned size) override;
  tResultCode getMessageParam(uisString255* text, unsigned size) override;
  tResultCode getNativeMessage(uisString255* text, unsigned size) override;
  tResultCode getModuleName(uisString255* text, unsigned size) override;
  tResultCode getFileName(uisString255* text, unsigned size) override;
  tResultCode getLineNumber(unsigned* line) override;
  tResultCode getErrorMessageString(CXString* text, const CXString* prefix) override;
  ORVAN_END_INTERFACE_PART(IOrvanErrorInfo)

 private:
  // The fields' set flags.
  enum tField : u32 {
    kMessage = 1,
    kMessageParam = 2,
    kFileName = 4,
    kNumber = 8,
    kNativeNumber = 16,
    kLineNumber = 32,
    kNativeMessage = 64,
    kModuleName = 128,
  };

  // The storage of a text or number field.
  uisString255* textField(tField field);
  u32* numberField(tField field);

  tResultCode setText(tField field, const CXString& text);
  tResultCode getText(tField field, uisString255* text, unsigned size);
  tResultCode setNumberField(tField field, unsigned value);
  tResultCode getNumberField(tField field, unsigned* value);
  // The text of `field` when it is set, else `fallback`; the lock is held.
  CXString textOrDefault(tField field, const char* fallback);
  // The text users see (IOrvanErrorInfo::getErrorMessageString).
  CXString messageString(const CXString* prefix);

  CCthSimpleLock m_lock;
  uisString255 m_message{};
  uisString255 m_messageParam{};
  uisString255 m_moduleName{};
  uisString255 m_fileName{};
  uisString255 m_nativeMessage{};
  u32 m_number = 0;
  u32 m_nativeNumber = 0;
  u32 m_lineNumber = 0;
  std::atomic<int> m_handled{0};
  u32 m_setFlags = 0;
};

#endif  // CORVAN_ERROR_H
