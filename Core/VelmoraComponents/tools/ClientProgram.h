// What the demonstration's client programs share: starting the libraries
// as a client of a product name of their choice, and reporting a failed
// step with the thread's error.

#ifndef VELMORA_COMPONENTS_TOOLS_CLIENT_PROGRAM_H
#define VELMORA_COMPONENTS_TOOLS_CLIENT_PROGRAM_H

#include <functional>

// Prints "<program>: could not <what>" and the text of the thread's current
// error, if any, on standard error. 1, the exit status of a failed step.
int clientProgramFailed(const char* program, const char* what);

// Starts the base library, the component framework and the class library
// as a client whose preferences live under `productName`, runs `body` and
// stops them again; `body`'s result, or 1 when a library did not start.
int runClientProgram(const char* program, const char* productName, const char* argv0, const std::function<int()>& body);

#endif  // VELMORA_COMPONENTS_TOOLS_CLIENT_PROGRAM_H
