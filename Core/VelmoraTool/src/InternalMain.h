// The command thread of VelmoraTool: it runs the command of the command
// line and ends the process with its exit status, so that the main thread
// stays free to run the main-thread actions the command posts.

#ifndef VELMORA_TOOL_INTERNAL_MAIN_H
#define VELMORA_TOOL_INTERNAL_MAIN_H

#include "CCthThread.h"
#include "CListOf.h"

class CInternalMain : public CCthThread {
 public:
  CInternalMain() : CCthThread(nullptr) {}

  // Appends one positional argument (a pointer into the argument vector);
  // 0 when memory runs out.
  int addPositional(char* argument);

  // Runs the command (internalMain), stops the base library and ends the
  // process with exit status 0 or 255. Never returns.
  void run() override;

 private:
  CListOf<char*> m_positional;
};

// Carries out the command of the parsed command line over the positional
// arguments, with the class library's services started around it, and
// stops what initApp started (exitApp): 0 when everything the command was
// asked to do was done, -1 when any of it failed or the command line is
// rejected now (the usage text then goes to stderr). The convert commands
// and -doassetaction fail with "not implemented", reported on an "Error:"
// line.
int internalMain(const CListOf<char*>& positional);

#endif  // VELMORA_TOOL_INTERNAL_MAIN_H
