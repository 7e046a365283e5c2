// framecapture URL OUTPUT.jpg: renders the page at URL as headless
// Chromium shows it in a window of 1024 x 768 pixels and writes that
// picture to OUTPUT.jpg as a JPEG of quality 85; exit status 0 when the
// file is written, 1 otherwise (2 for a wrong command line).
//
// The browser runs with a profile folder of its own, made for the run and
// removed after it, in a process group that is killed when the page has
// not rendered within the time limit (30 seconds, or the seconds that
// FRAMECAPTURE_TIME_LIMIT gives) and in any case once the picture is
// taken, so that no helper process outlives the run. A page read from a
// file gets no network: every host name resolves to nothing and every
// request goes to a proxy on a closed loopback port, so a local page
// cannot fetch from elsewhere.

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kJpegQuality = 85;
constexpr int kDefaultTimeLimit = 30;

int timeLimitSeconds() {
  const char* text = std::getenv("FRAMECAPTURE_TIME_LIMIT");
  const int seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : kDefaultTimeLimit;
}

// A folder of its own for the run's profile and picture.
std::string makeRunFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base == '/' ? base : "/tmp") + "/framecapture-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

std::vector<std::string> browserArguments(const std::string& url, const std::string& folder) {
  std::vector<std::string> arguments = {
      "chromium",
      "--headless",
      "--disable-gpu",
      "--hide-scrollbars",
      "--mute-audio",
      "--no-first-run",
      "--disable-extensions",
      "--disable-background-networking",
      "--disable-sync",
      "--window-size=" + std::to_string(kWidth) + "," + std::to_string(kHeight),
      "--user-data-dir=" + folder + "/profile",
      "--screenshot=" + folder + "/page.png",
  };
  // The browser refuses its sandbox to the super-user.
  if (geteuid() == 0) arguments.push_back("--no-sandbox");
  if (url.rfind("file:", 0) == 0) {
    arguments.push_back("--host-resolver-rules=MAP * ~NOTFOUND");
    arguments.push_back("--proxy-server=http://127.0.0.1:9");
  }
  arguments.push_back(url);
  return arguments;
}

// Runs the browser in a process group of its own and waits for it, at
// most `seconds`; the group is killed in any case. True when it ended by
// itself with status 0.
bool runBrowser(const std::vector<std::string>& arguments, int seconds) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  // The browser's own messages (about the desktop bus it does not find)
  // are not the caller's.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t browser = 0;
  const int spawned = posix_spawnp(&browser, argv[0], &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    const pid_t waited = waitpid(browser, &status, WNOHANG);
    ended = waited == browser || (waited < 0 && errno != EINTR);
    if (!ended) {
      const timespec pause = {0, 50 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
  kill(-browser, SIGKILL);
  if (!ended) waitpid(browser, &status, 0);
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The PNG picture at `png` as a JPEG at `jpeg`.
bool writeJpeg(const std::string& png, const std::string& jpeg) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, png.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  tjhandle compressor = tjInitCompress();
  unsigned char* encoded = nullptr;
  unsigned long size = 0;
  const bool compressed =
      compressor && tjCompress2(compressor, pixels.data(), int(image.width), 0, int(image.height), TJPF_RGB, &encoded,
                                &size, TJSAMP_420, kJpegQuality, TJFLAG_ACCURATEDCT) == 0;
  bool written = false;
  if (compressed) {
    if (FILE* out = std::fopen(jpeg.c_str(), "wb")) {
      written = std::fwrite(encoded, 1, size, out) == size;
      written = std::fclose(out) == 0 && written;
    }
  }
  tjFree(encoded);
  if (compressor) tjDestroy(compressor);
  if (!written) std::remove(jpeg.c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: framecapture URL OUTPUT.jpg\n");
    return 2;
  }
  const std::string folder = makeRunFolder();
  if (folder.empty()) return 1;
  const bool rendered =
      runBrowser(browserArguments(argv[1], folder), timeLimitSeconds()) && writeJpeg(folder + "/page.png", argv[2]);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return rendered ? 0 : 1;
}
