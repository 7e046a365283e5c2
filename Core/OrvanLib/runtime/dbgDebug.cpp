// Debug hooks without effect.

#include "dbgDebug.h"

int dbgInit() { return 1; }
void dbgExit() {}
void dbgString(const char*) {}
void dbgNumber(long) {}
void dbgNewLine() {}
void dbgAssert(int, const char*, int) {}
void dbgDelay(unsigned) {}
void dbgMessageStderr(const char*, ...) {}
void dbgMessagePlatform(const char*, ...) {}
void dbgTraceInstanceCreated(const char*, const void*) {}
void dbgTraceInstanceDeleted(const char*, const void*) {}
