// The error object (COrvanError.h).

#include "COrvanError.h"

#include <cassert>

#include "CCthLockGuard.h"
#include "COrvanErrorOutput.h"
#include "CXString.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// Stores the parts of one error, builds a readable message from them and passes the error to an
// output object, shared by all errors of this module, when it is to be shown. Each field is named
// by a flag: a setter stores the value and sets the flag in m_setFlags, and a getter succeeds only
// once that flag is set. One lock covers the fields and their flags. Ignoring an error marks it as
// handled, and so does showing it successfully.
COrvanErrorOutput gErrorOutput;

// Replaces the first "%s" of `text` by `replacement`; false when there is
// none.
bool replaceFirstPlaceholder(CXString* text, const CXString& replacement) {
  const CXString placeholder("%s");
  // In "Cannot open %s" the placeholder is at 12, so the text is joined from the first 12
  // characters, the replacement and what follows from 14 on.
  const int32 at = text->indexOf(placeholder);
  if (at < 0) return false;
  *text = text->substring(0, u32(at)) + replacement + text->substring(u32(at) + placeholder.length(), text->length());
  return true;
}

// Whether the product information says that the process has no user
// interface.
bool productHasNoUI() {
  tProductInfo* info = nullptr;
  int isSet = 0;
  updGetInfo(&info, &isSet);
  // Without product information the process counts as having a user interface.
  return isSet && info && !info->hasUI;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(COrvanError, COrvanTarget)
ORVAN_INTERFACE_PART(COrvanError, IID_IOrvanErrorInfo, IOrvanErrorInfo)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COrvanError, IOrvanErrorInfo)
ORVAN_IMPLEMENT_CREATABLE(COrvanError, CLSID_OrvanError, "Orvan.Error.1", "Orvan Error Utility")

COrvanError::COrvanError() { increaseModuleUsage(__FILE__, __LINE__); }

COrvanError::~COrvanError() { decreaseModuleUsage(__FILE__, __LINE__); }

// Returns a pointer into the object, so the caller must hold m_lock while using it. A new text
// field needs a case of its own: with asserts off, an unknown one would share the storage of the
// native message.
uisString255* COrvanError::textField(tField field) {
  switch (field) {
    case kMessage:
      return &m_message;
    case kMessageParam:
      return &m_messageParam;
    case kModuleName:
      return &m_moduleName;
    case kFileName:
      return &m_fileName;
    default:
      assert(field == kNativeMessage);
      return &m_nativeMessage;
  }
}

// The same rules hold as for textField; here the default case is the line number.
u32* COrvanError::numberField(tField field) {
  switch (field) {
    case kNumber:
      return &m_number;
    case kNativeNumber:
      return &m_nativeNumber;
    default:
      assert(field == kLineNumber);
      return &m_lineNumber;
  }
}

tResultCode COrvanError::setText(tField field, const CXString& text) {
  CuerSilentScope silent;
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  text.getIsoStr(textField(field), sizeof(uisString255));
  // Set under the same lock as the text, so no getter sees the flag before the value.
  m_setFlags |= field;
  return kcomSuccess;
}

tResultCode COrvanError::getText(tField field, uisString255* text, unsigned size) {
  CuerSilentScope silent;
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  // A field never set fails and leaves the caller's buffer alone, whereas one set to an empty text
  // succeeds.
  if (!(m_setFlags & field)) return kcomFailure;
  uisCopy(textField(field), text, size);
  return kcomSuccess;
}

tResultCode COrvanError::setNumberField(tField field, unsigned value) {
  CuerSilentScope silent;
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  *numberField(field) = value;
  m_setFlags |= field;
  return kcomSuccess;
}

tResultCode COrvanError::getNumberField(tField field, unsigned* value) {
  CuerSilentScope silent;
  CCthLockGuard<CCthSimpleLock> guard(m_lock);
  // Tells a number that was set to 0 from one that was never set.
  if (!(m_setFlags & field)) return kcomFailure;
  *value = *numberField(field);
  return kcomSuccess;
}

// Takes no lock itself; messageString calls it with m_lock held.
CXString COrvanError::textOrDefault(tField field, const char* fallback) {
  return m_setFlags & field ? CXString(textField(field)) : CXString(fallback);
}

CXString COrvanError::messageString(const CXString* prefix) {
  CuerSilentScope silent;
  CXString message, param;
  {
    // Both texts are copied under one lock so that they belong together; the rest works on the
    // copies after the lock is released.
    CCthLockGuard<CCthSimpleLock> guard(m_lock);
    message = textOrDefault(kMessage, "???");
    param = textOrDefault(kMessageParam, "");
  }
  // The prefix goes on before the replacement, so a "%s" in the prefix would be the one replaced.
  // "Import", "Cannot open %s" and "a.txt" give "Import : Cannot open a.txt".
  if (prefix && !prefix->isEmpty()) message = *prefix + " : " + message;
  // Runs with an empty parameter too, which removes the placeholder. A message without one gets
  // the parameter in front: "Disk full" with "a.txt" becomes "a.txt: Disk full".
  if (replaceFirstPlaceholder(&message, param) || param.isEmpty()) return message;
  // A "%s" here can only have come with the parameter.
  CXString text = param + ": " + message;
  replaceFirstPlaceholder(&text, param);
  return text;
}

tResultCode COrvanError::XIOrvanErrorInfo::showError() {
  ORVAN_METHOD_PROLOGUE(COrvanError, IOrvanErrorInfo);
  // Without a user interface the error is not marked as handled, so the caller can still deal with
  // it.
  if (productHasNoUI()) return kcomFailure;
  CuerSilentScope silent;
  const tResultCode shown = gErrorOutput.showError(this, nullptr);
  if (!comFailed(shown)) pThis->m_handled = 1;
  return shown;
}

tResultCode COrvanError::XIOrvanErrorInfo::ignoreError() {
  ORVAN_METHOD_PROLOGUE(COrvanError, IOrvanErrorInfo);
  pThis->m_handled = 1;
  return kcomSuccess;
}

// Makes a setter and getter pair for one number field. The flag must be one that numberField
// knows, just as the text macro below needs one known to textField.
#define CORVAN_ERROR_NUMBER_FIELD(setter, getter, field)               \
  tResultCode COrvanError::XIOrvanErrorInfo::setter(unsigned value) {  \
    ORVAN_METHOD_PROLOGUE(COrvanError, IOrvanErrorInfo);               \
    return pThis->setNumberField(field, value);                        \
  }                                                                    \
  tResultCode COrvanError::XIOrvanErrorInfo::getter(unsigned* value) { \
    ORVAN_METHOD_PROLOGUE(COrvanError, IOrvanErrorInfo);               \
    return pThis->getNumberField(field, value);                        \
  }
CORVAN_ERROR_NUMBER_FIELD(setNumber, getNumber, kNumber)
CORVAN_ERROR_NUMBER_FIELD(setNativeNumber, getNativeNumber, kNativeNumber)
CORVAN_ERROR_NUMBER_FIELD(setLineNumber, getLineNumber, kLineNumber)
#undef CORVAN_ERROR_NUMBER_FIELD

#define CORVAN_ERROR_TEXT_FIELD(setter, getter, field)                                   \
  tResultCode COrvanError::XIOrvanErrorInfo::setter(const CXString& text) {              \
    ORVAN_METHOD_PROLOGUE(COrvanError, IOrvanErrorInfo);                                 \
    return pThis->setText(field, text);                                                  \
  }                                                                                      \
  tResultCode COrvanError::XIOrvanErrorInfo::getter(uisString255* text, unsigned size) { \
    ORVAN_METHOD_PROLOGUE(COrvanError, IOrvanErrorInfo);                                 \
    return pThis->getText(field, text, size);                                            \
  }
CORVAN_ERROR_TEXT_FIELD(setMessage, getMessage, kMessage)
CORVAN_ERROR_TEXT_FIELD(setMessageParam, getMessageParam, kMessageParam)
CORVAN_ERROR_TEXT_FIELD(setNativeMessage, getNativeMessage, kNativeMessage)
CORVAN_ERROR_TEXT_FIELD(setModuleName, getModuleName, kModuleName)
CORVAN_ERROR_TEXT_FIELD(setFileName, getFileName, kFileName)
#undef CORVAN_ERROR_TEXT_FIELD

tResultCode COrvanError::XIOrvanErrorInfo::getErrorMessageString(CXString* text, const CXString* prefix) {
  ORVAN_METHOD_PROLOGUE(COrvanError, IOrvanErrorInfo);
  *text = pThis->messageString(prefix);
  return kcomSuccess;
}
