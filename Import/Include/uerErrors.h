// Error reporting: how a failing function records what went wrong.
//
// Every plain function returns a success flag and every interface operation a
// result code; the details travel beside the result, in the calling thread's
// pending error. A thread keeps its first error until it is taken or reset;
// a later error raised before that is dropped. Setting the thread's mode to 2
// silences it around expected failures.
//
// The raising calls return 1 exactly when the number is 0, so a caller can
// return their result as its own: `return uerNoError(1000);`.

#ifndef UER_ERRORS_H
#define UER_ERRORS_H

#include "OrvanTypes.h"

class CXString;
struct tRsrcFileRec;
struct uisString255;

// Error modes (uerSetMode_func).
constexpr int kuerModeRecord = 1;
constexpr int kuerModeSilent = 2;

extern "C" {

// Raises error `number` of the module whose string resources `rsrcFile`
// names. `param` (may be null) becomes the message parameter; `nativeNumber`
// is kept only when `hasNative` is non-zero; `moduleName`, `file` and `line`
// locate the failure.
int uerNoModuleErr_func(unsigned number, tRsrcFileRec* rsrcFile, int nativeNumber, int hasNative, CXString* param,
                        char* moduleName, const char* file, unsigned line);

// Raises error `number` of the calling module.
int uerNoError_func(int number, int nativeNumber, int hasNative, CXString* param, const char* file, int line);

int uerGetMode();
// Sets the thread's error mode and returns the previous one, for the caller
// to restore. `file` and `line` are the caller's and are not used.
int uerSetMode_func(int mode, const char* file, unsigned line);

// Reads the pending error's number and, when `param` is given, its message
// parameter into a counted string of `paramSize` bytes, without taking the
// error. Either out-parameter may be null. Without a pending error the
// number is 0 and the parameter empty.
int uerGetError_func(unsigned* number, unsigned paramSize, uisString255* param, const char* file, int line);

// Drops the pending error (and empties the collected list when collecting).
int uerResetError_func(const char* file, unsigned line);

}  // extern "C"

#define uerNoError(number) uerNoError_func((number), 0, 0, nullptr, __FILE__, __LINE__)
#define uerNoErrorParam(number, param) uerNoError_func((number), 0, 0, (param), __FILE__, __LINE__)
#define uerNoErrorNative(number, native) uerNoError_func((number), (native), 1, nullptr, __FILE__, __LINE__)
#define uerSetMode(mode) uerSetMode_func((mode), __FILE__, __LINE__)
#define uerGetError(number) uerGetError_func((number), 0, nullptr, __FILE__, __LINE__)
#define uerResetError() uerResetError_func(__FILE__, __LINE__)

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
