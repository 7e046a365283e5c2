// BrowserOwner URL (exit|kill): draws the page at URL through a browser of
// its own, prints the browser's process ID and then ends: by returning from
// main ("exit") or killed by its own SIGKILL ("kill"), so that the browser
// is left to notice the closed pipe. Exit status 0 when the page was drawn.

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "HeadlessBrowser.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  static CHeadlessBrowser browser{tBrowserLimits()};
  std::string jpeg;
  const bool drawn = browser.capture(argv[1], &jpeg);
  std::printf("%d\n", int(browser.processId()));
  std::fflush(stdout);
  if (std::strcmp(argv[2], "kill") == 0) raise(SIGKILL);
  return drawn ? 0 : 1;
}
