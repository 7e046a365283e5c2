// Start-up and shut-down of VelmoraTool, the command-line tool and worker
// process: the libraries are started, the command line parsed and checked,
// then the command runs on a thread of its own (InternalMain.h) while the
// main thread runs the main-thread actions (ToolApplication.h).

#ifndef VELMORA_TOOL_MAIN_H
#define VELMORA_TOOL_MAIN_H

// The program path exactly as the first element of the argument vector
// gave it; the libraries derive the application folders from it.
extern const char* g_pszAppPath;
// Whether the movie service was started, so that exitApp ends it.
extern int g_bQuickTimeInstalled;

// The body of `main`: the exit value when start-up or the command line
// fails (-1 for status 255; 0 after the usage text asked for by -help);
// otherwise the process ends on the command thread and this never returns.
int toolMain(int argc, char** argv);

// Starts the base library, the program's own module and the class library
// with `programPath`, each only after the one before succeeded, recording
// no error; then determines the module's default language afresh for the
// class library. 1 when all three started.
int startLibraries(const char* programPath);

// Completes start-up after the command line was accepted: the product
// information (VelmoraTool, a client without user interface), the movie
// service, a reference on the component framework, the libraries again
// (already started: they answer at once) and the modules of the library
// folder. 1 on success.
int initApp();

// Stops what initApp started.
void exitApp();

#endif  // VELMORA_TOOL_MAIN_H
