// Test hooks: named points in the code at which a test of the whole
// program holds a process and acts (deletes a file it is cataloging, kills
// its server, lets several processes meet) at exactly that moment, where a
// sleep could only guess it.
//
// A hook is live only when the environment variable VELMORA_TEST_HOOKS
// names a Unix-domain socket when the process first passes a hook: each
// hook then connects to it, sends one line "<point>\t<detail>\n" and waits
// for one line back before it goes on. A socket that cannot be reached
// lets the process go on at once. Without the variable a hook costs a test
// of a flag.

#ifndef DBG_TEST_HOOKS_H
#define DBG_TEST_HOOKS_H

// The environment variable that names the hooks' socket.
inline constexpr char kdbgTestHooksVariable[] = "VELMORA_TEST_HOOKS";

// Whether the hooks are live, for callers whose detail costs work.
int dbgTestHooksOn();

// Passes the hook `point` with `detail` (a name, a record ID; may be
// empty). Neither may hold a tab or a line feed.
void dbgTestHook(const char* point, const char* detail);

#endif  // DBG_TEST_HOOKS_H
