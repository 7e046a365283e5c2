// The native-call bracket (jniNativeCall.h): errors of a failing native
// become Java exceptions. Relies on the error recorder (uerErrors.h), the
// component framework's per-thread error slot (COrvanCOM.h), the exception
// table (jniExceptionTable.h) and the text conversions (jniConversions.h).

#include "jniNativeCall.h"

#include <string>

#include "CCthLocalStorage.h"
#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "IOrvanErrorInfo.h"
#include "jniConversions.h"
#include "jniExceptionTable.h"
#include "jniJavaHost.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

typedef CInterfacePtr<IOrvanErrorInfo> tErrorRef;
typedef CInterfacePtr<IOrvanErrorList> tErrorListRef;

// The show value the thread had when it entered its outermost bracket, and
// how deep it is in brackets. A single saved value per thread would lose
// the caller's value when a native calls Java that calls a native.
CCthLocalStorage<int> g_savedShow(kuerShowAtOnce);
CCthLocalStorage<int> g_bracketDepth(0);
// The note of a failure without an error (jniNoteNativeFailure).
CCthLocalStorage<int> g_failureNote(kjniNoteNone);
CCthLocalStorage<const char*> g_failureNoteClass(nullptr);

// Reading an error object's fields is serialised process-wide.
CCthSimpleLock& errorReadLock() {
  static CCthSimpleLock* const lock = new CCthSimpleLock();
  return *lock;
}

// What the exception carries.
struct tThrownError {
  CXString displayText;
  unsigned number = 0;
  unsigned nativeNumber = 0;
  unsigned line = 0;
  CXString message, param, file, module;
};

// A text field of an error object; stays empty when it cannot be read.
template <class Getter>
CXString textOf(Getter getter) {
  uisString255 text = {};
  if (comFailed(getter(&text, u32(sizeof text)))) return CXString();
  return CXString(&text);
}

void readError(IOrvanErrorInfo* error, tThrownError* out) {
  CCthLockGuard<CCthSimpleLock> guard(errorReadLock());
  error->ignoreError();
  error->getNumber(&out->number);
  error->getNativeNumber(&out->nativeNumber);
  error->getLineNumber(&out->line);
  out->message = textOf([&](uisString255* t, u32 size) { return error->getMessage(t, size); });
  out->param = textOf([&](uisString255* t, u32 size) { return error->getMessageParam(t, size); });
  out->file = textOf([&](uisString255* t, u32 size) { return error->getFileName(t, size); });
  out->module = textOf([&](uisString255* t, u32 size) { return error->getModuleName(t, size); });
  error->getErrorMessageString(&out->displayText, nullptr);
}

// The text of message 51011 of the base library: the display text of that
// error raised here and taken at once, which carries the message of the
// library's string resources. Empty without the framework.
CXString nativeCallFailedText(COrvanCOM* com) {
  // Recorded, never shown, also outside a bracket.
  const int mode = uerSetMode(kuerModeRecord);
  const int show = uerSetShow(kuerShowNever);
  uerNoError(kjniMsgNativeCallFailed);
  uerSetShow(show);
  uerSetMode(mode);
  tErrorRef error;
  CXString text;
  if (!comFailed(com->GetErrorInfo(&error)) && error) {
    error->ignoreError();
    error->getErrorMessageString(&text, nullptr);
  }
  return text;
}

// Makes the first collected error the thread's error (one it holds already
// stays) and empties the list. False when the list cannot be read.
bool promoteFirstCollectedError(COrvanCOM* com) {
  tErrorListRef list;
  if (!uerGetCollectedErrors(&list) || !list) return true;
  unsigned count = 0;
  if (comFailed(list->countErrors(&count))) return false;
  if (count == 0) return true;
  tErrorRef first;
  if (comFailed(list->getIndError(0, nullptr, &first)) || !first) return false;
  com->SetErrorInfo(first);
  list->removeAllErrors();
  return true;
}

// The sentence of the thread's failure note, empty without one: the Java
// class by its simple name, inner classes joined by a dot.
CXString failureNoteText() {
  const char* const className = g_failureNoteClass;
  if (g_failureNote == kjniNoteNone || !className) return CXString();
  std::string simple = className;
  simple = simple.substr(simple.rfind('/') + 1);
  for (char& c : simple)
    if (c == '$') c = '.';
  const std::string text = g_failureNote == kjniNoteNullArgument
                               ? "A null " + simple + " was given where one is needed."
                               : "The " + simple + " holds no native object: it is closed, or was never bound.";
  return CXString(text.c_str());
}

// The error the thread holds, taken from it; the defaults when none, with
// the failure's note.
tThrownError takeThreadError(COrvanCOM* com) {
  tThrownError thrown;
  tErrorRef error;
  if (com && !comFailed(com->GetErrorInfo(&error)) && error) {
    readError(error, &thrown);
  } else if (com) {
    thrown.param = failureNoteText();
    thrown.displayText = nativeCallFailedText(com);
    if (!thrown.param.isEmpty()) thrown.displayText = thrown.displayText + " " + thrown.param;
  }
  return thrown;
}

// The exception class of the error, falling back on the general class.
bool exceptionClassFor(JNIEnv* env, const tThrownError& error, jclass* type, jmethodID* constructor) {
  const int row = jniFindExceptionRow(int(error.number), error.module, error.file);
  if (row >= 0 && jniGetExceptionClass(env, row, type, constructor)) return true;
  env->ExceptionClear();
  if (jniGetExceptionClass(env, -1, type, constructor)) return true;
  env->ExceptionClear();
  return false;
}

// Builds and throws the exception; true when it is pending.
bool throwError(JNIEnv* env, const tThrownError& error) {
  jstring texts[5] = {};
  const CXString* sources[5] = {&error.displayText, &error.file, &error.module, &error.message, &error.param};
  bool converted = true;
  for (int i = 0; converted && i < 5; ++i) converted = to_jstring(env, *sources[i], &texts[i]);
  jclass type = nullptr;
  jmethodID constructor = nullptr;
  jobject exception = nullptr;
  const bool made = converted && exceptionClassFor(env, error, &type, &constructor) &&
                    newJavaObject(&exception, env, type, constructor, texts[0], jint(error.number),
                                  jint(error.nativeNumber), texts[1], jint(error.line), texts[2], texts[3], texts[4]);
  for (jstring text : texts)
    if (text) env->DeleteLocalRef(text);
  if (!made) {
    env->ExceptionClear();
    return false;
  }
  env->Throw(static_cast<jthrowable>(exception));
  env->DeleteLocalRef(exception);
  return true;
}

int reportFailure(JNIEnv* env) {
  // An exception left pending by a failing JNI call gives way to the
  // thread's error.
  env->ExceptionClear();
  COrvanCOM* const com = comGetFramework();
  const bool listRead = !com || promoteFirstCollectedError(com);
  const tThrownError error = takeThreadError(com);
  return listRead && throwError(env, error) ? 1 : 0;
}

}  // namespace

int beginNativeCall() {
  initComNative(1);
  const int show = uerSetShow(kuerShowNever);
  if (g_bracketDepth == 0) {
    g_savedShow = show;
    g_failureNote = kjniNoteNone;
  }
  g_bracketDepth = g_bracketDepth + 1;
  uerBeginCollectingErrors();
  return uerGetMode();
}

void jniNoteNativeFailure(int note, const char* className) {
  g_failureNote = note;
  g_failureNoteClass = className;
}

int endNativeCall(int success, JNIEnv* env) {
  const int result = success ? 1 : reportFailure(env);
  uerEndCollectingErrors();
  if (g_bracketDepth > 0) g_bracketDepth = g_bracketDepth - 1;
  if (g_bracketDepth == 0) uerSetShow(g_savedShow);
  return result;
}
