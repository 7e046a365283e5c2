// Error reporting: how a failing function records what went wrong.
//
// Every plain function returns a success flag and every interface operation a
// result code; the details travel beside the result, in the calling thread's
// pending error, an error object (IOrvanErrorInfo.h) kept by the component
// framework (COrvanCOM.h). Errors are recorded only while the framework runs
// and an error object can be created; otherwise they are lost and the
// raising call still fails.
//
// - A thread keeps its first error until it is taken, ignored or reset; a
//   later error raised before that is dropped.
// - Mode 2 silences the thread around expected failures: raised errors are
//   dropped, except error 1 (the user cancelled), which is never silenced.
// - Show 1 shows an error at once, instead of keeping it pending, in a
//   product that may show user interface and while nothing is collected.
// - Between uerBeginCollectingErrors and uerEndCollectingErrors (which nest)
//   errors are moved one by one into the thread's error list with
//   uerCollectLastError; the outermost end shows the list and releases it.
// - Errors cross threads and processes as error objects or as packs.
//
// The raising calls return 1 exactly when the number is 0, so a caller can
// return their result as its own: `return uerNoError(1000);`. All state is
// per thread; no lock is taken.

#ifndef UER_ERRORS_H
#define UER_ERRORS_H

#include "IUnknown.h"
#include "OrvanModule.h"

class CXString;
class IOrvanErrorInfo;
class IOrvanErrorList;
class IPack;
struct tRsrcFileRec;
struct uisString255;

// Error modes (uerSetMode_func).
constexpr int kuerModeRecord = 1;
constexpr int kuerModeSilent = 2;

// Show values (uerSetShow_func).
constexpr int kuerShowAtOnce = 1;
constexpr int kuerShowNever = 2;

// The error state a worker thread borrows from its caller: mode, show, the
// collection list (lent, not counted) and its nesting depth.
struct tErrorLSData {
  u32 mode;
  u32 show;
  IOrvanErrorList* list;
  u32 listNesting;
};

extern "C" {

// ---- Raising

// Raises error `number` of the module whose string resources `rsrcFile`
// names. `param` (may be null) becomes the message parameter; `nativeNumber`
// is kept only when `hasNative` is non-zero; `moduleName`, `file` (either
// may be null) and `line` locate the failure.
int uerNoModuleErr_func(unsigned number, tRsrcFileRec* rsrcFile, int nativeNumber, int hasNative, CXString* param,
                        char* moduleName, const char* file, unsigned line);
// Raises error `number` of the calling deliverable: every deliverable has its
// own copy (ModuleIdentity.h), which names that deliverable.
ORVAN_MODULE_LOCAL int uerNoError_func(int number, int nativeNumber, int hasNative, CXString* param, const char* file,
                                       int line);

// ---- Modes. Each setter returns the previous value, for the caller to
// restore; `file` and `line` are the caller's and are not used.

int uerGetMode();
int uerSetMode_func(int mode, const char* file, unsigned line);
int uerGetShow();
int uerSetShow_func(int show, const char* file, unsigned line);
// 1 while the end of a collection is showing its list.
int uerGetShowErrorsActive();

// ---- The pending error

// Reads the pending error's number and, when `param` is given, its message
// parameter into a counted string of `paramSize` bytes, without taking the
// error. Either out-parameter may be null. Without a pending error the
// number is 0 and the parameter empty. Returns 1.
int uerGetError_func(unsigned* number, unsigned paramSize, uisString255* param, const char* file, int line);
// 1 when the pending error is error 1 (the user cancelled); it stays
// pending.
int uerIsUserCanceledErrorSet();
// Takes the pending error, marks it ignored and releases it. Returns 1.
int uerIgnoreError();
// Empties the collection list when collecting (collecting goes on) and
// drops the pending error. Returns 1.
int uerResetError_func(const char* file, unsigned line);
// Makes an error object received from elsewhere (another thread, a remote
// reply, a pack) pending by the rules of a raised error. Returns 0 for a
// null `info` and kcomFailure otherwise, for an interface operation to
// return.
tResultCode uerSetErrorInfoAsError(IOrvanErrorInfo* info);

// ---- Collecting

// Starts collecting, or nests one level deeper: 1 on success.
int uerBeginCollectingErrors();
// Moves the pending error into the list under `label` (null is the empty
// text) when the thread records errors and collects. Returns 1.
int uerCollectLastError(CXString* label);
// Ends one level; the outermost end shows the list (when show is 1) and
// releases it. Returns 1.
int uerEndCollectingErrors();
int uerIsCollectingErrors();
// The thread's list with a reference added, and 1; 0 when not collecting.
int uerGetCollectedErrors(IOrvanErrorList** list);
// Copy the thread's error state out of or into a record. Return 1.
int uerGetLSErrorData(tErrorLSData* data);
int uerSetLSErrorData(tErrorLSData* data);

// ---- Packs (keys and item types: Core/OrvanLib/doc/error_packs.md). Each
// returns 1 on success, the new object carrying one reference for the
// caller, and 0 on failure. Packs are made through the components factory
// (comsComponentsFactory.h).

int uerCreatePackFromError(IOrvanErrorInfo* info, IPack** pack);
// Error 504 when no error object can be created.
int uerCreateErrorFromPack(IPack* pack, IOrvanErrorInfo** info);
// A list pack made so far stays with the caller when a later error fails.
int uerCreatePackFromCollectedErrors(IOrvanErrorList* list, IPack** pack);
int uerCreateCollectedErrorsFromPack(IPack* pack, IOrvanErrorList** list);

}  // extern "C"

#define uerNoError(number) uerNoError_func((number), 0, 0, nullptr, __FILE__, __LINE__)
#define uerNoErrorParam(number, param) uerNoError_func((number), 0, 0, (param), __FILE__, __LINE__)
#define uerNoErrorNative(number, native) uerNoError_func((number), (native), 1, nullptr, __FILE__, __LINE__)
#define uerSetMode(mode) uerSetMode_func((mode), __FILE__, __LINE__)
#define uerSetShow(show) uerSetShow_func((show), __FILE__, __LINE__)
#define uerGetError(number) uerGetError_func((number), 0, nullptr, __FILE__, __LINE__)
#define uerResetError() uerResetError_func(__FILE__, __LINE__)

// Keeps the calling thread's pending error aside for the length of a
// scope: it is taken at the start, and at the end it replaces whatever the
// scope's calls raised (also in a silent thread), so that work done on the
// way out of a failing call leaves the caller the error that call raised.
class CuerPendingErrorScope {
 public:
  CuerPendingErrorScope();
  ~CuerPendingErrorScope();
  CuerPendingErrorScope(const CuerPendingErrorScope&) = delete;
  CuerPendingErrorScope& operator=(const CuerPendingErrorScope&) = delete;

 private:
  IOrvanErrorInfo* pending_ = nullptr;
};

// Silences the calling thread around a call whose failure is expected and
// ignored, then restores the mode it had.
class CuerSilentScope {
 public:
  CuerSilentScope() : previous_(uerSetMode(kuerModeSilent)) {}
  ~CuerSilentScope() { uerSetMode(previous_); }
  CuerSilentScope(const CuerSilentScope&) = delete;
  CuerSilentScope& operator=(const CuerSilentScope&) = delete;

 private:
  int previous_;
};

#endif  // UER_ERRORS_H
