// The error recorder (uerErrors.h): raising errors into error objects, the
// per-thread modes, and the collection of errors into error lists.
//
// The pending error lives in the framework's per-thread slot, which only
// knows taking (GetErrorInfo) and storing (SetErrorInfo). Reading it without
// taking it is a take followed by a put-back, with the thread's mode forced
// to recording for the put-back so that it succeeds in a silent thread too.

#include "uerErrors.h"

#include "CCthLocalStorage.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "IOrvanErrorInfo.h"
#include "ofiFiles.h"
#include "uisString.h"
#include "updProductInfo.h"

namespace {

constexpr unsigned kUserCancelled = 1;

CCthLocalStorage<int> gErrorMode(kuerModeRecord);
CCthLocalStorage<int> gErrorShow(kuerShowAtOnce);
CCthLocalStorage<IOrvanErrorList*> gErrorList(nullptr);
CCthLocalStorage<u32> gErrorListRefCount(0);
CCthLocalStorage<int> gError_ShowErrorsActive(0);

typedef CInterfacePtr<IOrvanErrorInfo> tErrorRef;

// Runs `body` with the thread's mode set to `mode`, then restores it.
template <class Body>
void withMode(int mode, Body body) {
  const int previous = uerSetMode(mode);
  body();
  uerSetMode(previous);
}

// The pending error, left pending, with a reference of the caller's; empty
// when there is none.
tErrorRef peekPendingError(COrvanCOM* com) {
  tErrorRef pending;
  if (comFailed(com->GetErrorInfo(&pending))) return pending;
  withMode(kuerModeRecord, [&] { com->SetErrorInfo(pending); });
  return pending;
}

}  // namespace

CuerPendingErrorScope::CuerPendingErrorScope() {
  COrvanCOM* const com = comGetFramework();
  if (com && comFailed(com->GetErrorInfo(&pending_))) pending_ = nullptr;
}

CuerPendingErrorScope::~CuerPendingErrorScope() {
  COrvanCOM* const com = comGetFramework();
  if (!com) return;
  tErrorRef raised;
  com->GetErrorInfo(&raised);
  if (!pending_) return;
  withMode(kuerModeRecord, [&] { com->SetErrorInfo(pending_); });
  pending_->Release();
}

namespace {

// The product record's own answer, not the per-thread one.
bool productHasUI() {
  tProductInfo* info = nullptr;
  updGetInfo(&info, nullptr);
  return info && info->hasUI;
}

// Whether an error is shown at once rather than kept pending.
bool showsAtOnce() { return uerGetShow() == kuerShowAtOnce && !uerIsCollectingErrors() && productHasUI(); }

void fillError(IOrvanErrorInfo* error, unsigned number, const tRsrcFileRec* rsrcFile, int nativeNumber,
               int hasNative, CXString* param, const char* moduleName, const char* file, unsigned line) {
  error->setNumber(number);
  if (param) error->setMessageParam(*param);
  if (rsrcFile) {
    CXString message;
    message.loadRsrc(rsrcFile, number, 0);
    error->setMessage(message);
  }
  if (hasNative) error->setNativeNumber(unsigned(nativeNumber));
  if (moduleName) error->setModuleName(CXString(moduleName));
  CXString source;
  if (file && ofiGetSourceTreePath(file, &source)) error->setFileName(source);
  error->setLineNumber(line);
}

// Makes `error` pending, or shows it at once; error 1 is made pending also
// in a silent thread.
void deliver(COrvanCOM* com, IOrvanErrorInfo* error, unsigned number) {
  if (showsAtOnce()) {
    error->showError();
  } else if (number == kUserCancelled) {
    withMode(kuerModeRecord, [&] { com->SetErrorInfo(error); });
  } else {
    com->SetErrorInfo(error);
  }
}

}  // namespace

int uerNoModuleErr_func(unsigned number, tRsrcFileRec* rsrcFile, int nativeNumber, int hasNative, CXString* param,
                        char* moduleName, const char* file, unsigned line) {
  if (number == 0) return 1;
  COrvanCOM* const com = comGetFramework();
  if (!com || (uerGetMode() == kuerModeSilent && number != kUserCancelled)) return 0;
  // Silent while the error is made, so that failures in here record nothing.
  const int previousMode = uerSetMode(kuerModeSilent);
  tErrorRef error;
  const bool made = !peekPendingError(com) && !comFailed(com->CreateErrorInfo(&error)) && error;
  if (made) fillError(error, number, rsrcFile, nativeNumber, hasNative, param, moduleName, file, line);
  uerSetMode(previousMode);
  if (made) deliver(com, error, number);
  return 0;
}

int uerGetMode() { return gErrorMode; }

int uerSetMode_func(int mode, const char*, unsigned) {
  const int previous = gErrorMode;
  gErrorMode = mode;
  return previous;
}

int uerGetShow() { return gErrorShow; }

int uerSetShow_func(int show, const char*, unsigned) {
  const int previous = gErrorShow;
  gErrorShow = show;
  return previous;
}

int uerGetShowErrorsActive() { return gError_ShowErrorsActive; }

int uerGetError_func(unsigned* number, unsigned paramSize, uisString255* param, const char*, int) {
  if (number) *number = 0;
  if (param && paramSize >= sizeof param->count) param->count = 0;
  COrvanCOM* const com = comGetFramework();
  const tErrorRef pending = com ? peekPendingError(com) : tErrorRef();
  if (pending) {
    if (number) pending->getNumber(number);
    if (param) pending->getMessageParam(param, paramSize);
  }
  return 1;
}

int uerIsUserCanceledErrorSet() {
  COrvanCOM* const com = comGetFramework();
  const tErrorRef pending = com ? peekPendingError(com) : tErrorRef();
  unsigned number = 0;
  return pending && !comFailed(pending->getNumber(&number)) && number == kUserCancelled ? 1 : 0;
}

int uerIgnoreError() {
  COrvanCOM* const com = comGetFramework();
  tErrorRef pending;
  if (com && !comFailed(com->GetErrorInfo(&pending)) && pending) pending->ignoreError();
  return 1;
}

int uerResetError_func(const char*, unsigned) {
  if (IOrvanErrorList* const list = gErrorList) list->removeAllErrors();
  COrvanCOM* const com = comGetFramework();
  tErrorRef pending;
  if (com) com->GetErrorInfo(&pending);
  return 1;
}

tResultCode uerSetErrorInfoAsError(IOrvanErrorInfo* info) {
  if (!info) return kcomSuccess;
  COrvanCOM* const com = comGetFramework();
  if (com && uerGetMode() != kuerModeSilent && !peekPendingError(com)) {
    if (showsAtOnce()) {
      info->showError();
    } else {
      com->SetErrorInfo(info);
    }
  }
  return kcomFailure;
}

int uerBeginCollectingErrors() {
  if (gErrorList) {
    gErrorListRefCount = gErrorListRefCount + 1;
    return 1;
  }
  COrvanCOM* const com = comGetFramework();
  if (!com) return 1;
  IOrvanErrorList* list = nullptr;
  if (comFailed(com->CoCreateInstance(CLSID_COrvanErrorList, IID_IOrvanErrorList, reinterpret_cast<void**>(&list))) ||
      !list) {
    return 0;
  }
  gErrorList = list;
  gErrorListRefCount = 1;
  return 1;
}

int uerCollectLastError(CXString* label) {
  COrvanCOM* const com = comGetFramework();
  IOrvanErrorList* const list = gErrorList;
  if (!com || uerGetMode() != kuerModeRecord || !list) return 1;
  tErrorRef pending;
  if (comFailed(com->GetErrorInfo(&pending)) || !pending) return 1;
  const CXString text = label ? *label : CXString();
  list->add(const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated()), pending);
  return 1;
}

int uerEndCollectingErrors() {
  const int previousActive = gError_ShowErrorsActive;
  gError_ShowErrorsActive = 1;
  IOrvanErrorList* const list = gErrorList;
  u32 nesting = gErrorListRefCount;
  if (list && uerGetShow() == kuerShowAtOnce && nesting == 1) list->showErrors();
  if (nesting > 0) gErrorListRefCount = --nesting;
  if (list && nesting == 0) {
    gErrorList = nullptr;
    list->Release();
  }
  gError_ShowErrorsActive = previousActive;
  return 1;
}

int uerIsCollectingErrors() { return gErrorList ? 1 : 0; }

int uerGetCollectedErrors(IOrvanErrorList** list) {
  *list = gErrorList;
  if (!*list) return 0;
  (*list)->AddRef();
  return 1;
}

int uerGetLSErrorData(tErrorLSData* data) {
  *data = {u32(uerGetMode()), u32(uerGetShow()), gErrorList, gErrorListRefCount};
  return 1;
}

int uerSetLSErrorData(tErrorLSData* data) {
  gErrorMode = int(data->mode);
  gErrorShow = int(data->show);
  gErrorList = data->list;
  gErrorListRefCount = data->listNesting;
  return 1;
}
