// page_render_bench PAGE...: the time to draw each web page through the
// HTML filter's headless browser, kept warm between pages (the browser
// started and one page drawn before the clock runs), beside the browser
// started for the page alone with its own profile and its one-shot
// screenshot, as pages were drawn before the browser was kept. Three
// rounds over the pages, in turns; prints the median milliseconds a page
// of each, their ratio and the pages either failed to draw.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchMedian.h"
#include "HeadlessBrowser.h"

extern char** environ;

namespace {

using tClock = std::chrono::steady_clock;
constexpr int kRounds = 3;

double millisecondsSince(tClock::time_point start) {
  return std::chrono::duration<double, std::milli>(tClock::now() - start).count();
}

std::string urlOf(const std::string& path) { return "file://" + std::filesystem::absolute(path).string(); }

// The browser run for one page, as the former renderer ran it.
bool oneShot(const std::string& url, const std::string& folder) {
  std::vector<std::string> arguments = headlessBrowserArguments(folder + "/profile");
  for (const char* argument : {"--host-resolver-rules=MAP * ~NOTFOUND", "--proxy-server=http://127.0.0.1:9"}) {
    arguments.push_back(argument);
  }
  arguments.push_back("--screenshot=" + folder + "/page.png");
  arguments.push_back(url);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int status = 0;
  const bool ran = posix_spawnp(&child, "chromium", &files, nullptr, argv.data(), environ) == 0 &&
                   waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&files);
  const bool drawn = ran && std::filesystem::exists(folder + "/page.png");
  std::filesystem::remove_all(folder + "/profile");
  std::filesystem::remove(folder + "/page.png");
  return drawn;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: page_render_bench PAGE...\n");
    return 2;
  }
  std::vector<std::string> urls;
  for (int i = 1; i < argc; ++i) urls.push_back(urlOf(argv[i]));
  char pattern[] = "/tmp/page_render_bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string scratch = pattern;

  CHeadlessBrowser browser{tBrowserLimits()};
  std::string jpeg;
  browser.capture(urls.front(), &jpeg);
  std::vector<double> kept, started;
  int keptFailed = 0, startedFailed = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (const std::string& url : urls) {
      tClock::time_point start = tClock::now();
      keptFailed += !browser.capture(url, &jpeg);
      kept.push_back(millisecondsSince(start));
      start = tClock::now();
      startedFailed += !oneShot(url, scratch);
      started.push_back(millisecondsSince(start));
    }
  }
  std::filesystem::remove_all(scratch);
  const double keptMedian = median(kept), startedMedian = median(started);
  std::printf(
      "%zu pages, %d rounds: kept browser %.1f ms a page (median), %d failed; browser per page %.1f ms, %d "
      "failed; %.1fx faster\n",
      urls.size(), kRounds, keptMedian, keptFailed, startedMedian, startedFailed, startedMedian / keptMedian);
  return 0;
}
