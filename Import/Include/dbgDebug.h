// Debug hooks of the base library. They accept their arguments and do
// nothing in this system; callers keep them in place for builds that trace.
// The pack dump walks the pack and formats its lines, which go to no output.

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

// Formats one line per item of the pack and of the packs nested in it; the
// handle's lock state is restored.
void dbgDumpPack(unsigned char** pack);

}  // extern "C"

#endif  // DBG_DEBUG_H
