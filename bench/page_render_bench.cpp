// page_render_bench [-threads N] PAGE...: the time to draw each web page
// through the HTML filter's headless browser, kept warm between pages (the
// browser started and one page drawn before the clock runs), beside the
// browser started for the page alone with its own profile and its one-shot
// screenshot, as pages were drawn before the browser was kept. Three
// rounds over the pages, each drawing them all on N threads (1 unless
// told) first through the kept browser, then through browsers started per
// page; prints, for each, the median milliseconds of one drawing, the
// median of a round's time over its pages (a page's share when N draw at
// once), their ratio and the pages either failed to draw.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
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

// The drawings of one way of drawing: each drawing's time, each round's
// time a page and the failures.
struct tDrawings {
  std::vector<double> each, roundShare;
  int failed = 0;
};

// Draws every page once on `threads` threads, each taking the next page
// not yet taken; `draw` gets the page and the drawing thread's index.
void drawRound(const std::vector<std::string>& urls, int threads,
               const std::function<bool(const std::string&, int)>& draw, tDrawings* drawings) {
  std::atomic<size_t> next{0};
  std::mutex recording;
  const tClock::time_point roundStart = tClock::now();
  std::vector<std::thread> drawers;
  for (int thread = 0; thread < threads; ++thread) {
    drawers.emplace_back([&, thread] {
      for (size_t page = next++; page < urls.size(); page = next++) {
        const tClock::time_point start = tClock::now();
        const bool drawn = draw(urls[page], thread);
        const double taken = millisecondsSince(start);
        std::lock_guard<std::mutex> recorded(recording);
        drawings->each.push_back(taken);
        drawings->failed += !drawn;
      }
    });
  }
  for (std::thread& drawer : drawers) drawer.join();
  drawings->roundShare.push_back(millisecondsSince(roundStart) / double(urls.size()));
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 1, first = 1;
  if (argc > 2 && std::strcmp(argv[1], "-threads") == 0) {
    threads = std::atoi(argv[2]);
    first = 3;
  }
  if (argc <= first || threads < 1) {
    std::fprintf(stderr, "usage: page_render_bench [-threads N] PAGE...\n");
    return 2;
  }
  std::vector<std::string> urls;
  for (int i = first; i < argc; ++i) urls.push_back(urlOf(argv[i]));
  char pattern[] = "/tmp/page_render_bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string scratch = pattern;
  for (int thread = 0; thread < threads; ++thread)
    std::filesystem::create_directory(scratch + "/" + std::to_string(thread));

  CHeadlessBrowser browser{tBrowserLimits()};
  {
    std::string jpeg;
    browser.capture(urls.front(), &jpeg);
  }
  const auto keptDraws = [&](const std::string& url, int) {
    std::string jpeg;
    return browser.capture(url, &jpeg);
  };
  const auto startedDraws = [&](const std::string& url, int thread) {
    return oneShot(url, scratch + "/" + std::to_string(thread));
  };
  tDrawings kept, started;
  for (int round = 0; round < kRounds; ++round) {
    drawRound(urls, threads, keptDraws, &kept);
    drawRound(urls, threads, startedDraws, &started);
  }
  std::filesystem::remove_all(scratch);
  const double keptMedian = median(kept.each), startedMedian = median(started.each);
  const double keptShare = median(kept.roundShare), startedShare = median(started.roundShare);
  std::printf(
      "%zu pages, %d rounds, %d threads: kept browser %.1f ms a drawing (median), %.1f ms a page of a round, %d "
      "failed; browser per page %.1f ms a drawing, %.1f ms a page of a round, %d failed; %.1fx faster a page\n",
      urls.size(), kRounds, threads, keptMedian, keptShare, kept.failed, startedMedian, startedShare, started.failed,
      startedShare / keptShare);
  return 0;
}
