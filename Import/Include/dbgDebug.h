// Debug hooks of the base library. They accept their arguments and do
// nothing in this system; callers keep them in place for builds that trace.

#ifndef DBG_DEBUG_H
#define DBG_DEBUG_H

extern "C" {

int dbgInit();  // returns 1
void dbgExit();
void dbgString(const char* text);
void dbgNumber(long number);
void dbgNewLine();
void dbgAssert(int condition, const char* file, int line);
void dbgDelay(unsigned milliseconds);
void dbgMessageStderr(const char* format, ...);
void dbgMessagePlatform(const char* format, ...);
void dbgTraceInstanceCreated(const char* className, const void* instance);
void dbgTraceInstanceDeleted(const char* className, const void* instance);

}  // extern "C"

#endif  // DBG_DEBUG_H
