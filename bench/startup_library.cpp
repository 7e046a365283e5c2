// The process timed by startup_bench: it starts and stops the base library
// as a program of the application folder would, then ends. Its argument is
// the program path the library is started with (a file in the application
// folder's bin).

#include "OrvanLib.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int started = OrvanLib_init(argv[1]);
  OrvanLib_exit();
  return started == 1 ? 0 : 1;
}
