// What the tests of the office service and of the plug-ins over it share:
// whether the suite is installed (tests skip, saying why, where it is not),
// the suite's own command-line conversion as the reference the service's
// pictures are compared with, pictures and their mean difference, and the
// live processes of process groups.

#ifndef IMPORT_TESTS_OFFICE_SUITE_SUPPORT_H
#define IMPORT_TESTS_OFFICE_SUITE_SUPPORT_H

#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "IPixmap.h"
#include "OrvanTypes.h"

extern char** environ;

namespace office_test {

// Empty when the suite and its Python bridge are installed, else what is
// missing.
inline std::string suiteMissing() {
  if (access("/usr/lib/python3/dist-packages/uno.py", R_OK) != 0) return "python3-uno is not installed";
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (size_t start = 0; start <= folders.size();) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    if (access((folders.substr(start, end - start) + "/soffice").c_str(), X_OK) == 0) return std::string();
    start = end + 1;
  }
  return "LibreOffice (soffice) is not installed: scripts/install-deps installs it";
}

// Runs `arguments` (no shell) in a process group of its own, waits for it
// and kills what is left of the group. True on exit status 0.
inline bool run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  kill(-child, SIGKILL);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `soffice --headless --convert-to FORMAT` of `file` into `folder`, with a
// profile in `folder`; the written file's path, empty on failure.
inline std::string convertWithSuite(const std::string& file, const std::string& format, const std::string& folder) {
  const std::string name = file.substr(file.rfind('/') + 1);
  const std::string output = folder + "/" + name.substr(0, name.rfind('.')) + "." + format;
  if (!run({"soffice", "-env:UserInstallation=file://" + folder + "/suite-profile", "--headless", "--norestore",
            "--convert-to", format, "--outdir", folder, file}) ||
      access(output.c_str(), R_OK) != 0) {
    return std::string();
  }
  return output;
}

// Empty, or what was read, for a file that cannot be read (to its end): a
// process's file under /proc fails its read once the process has ended,
// and the processes are listed while they may be ending.
inline std::string fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// RGB pixels, row by row.
struct tPicture {
  unsigned width = 0, height = 0;
  std::vector<u8> rgb;
};

// A PNG (alpha laid on white) or JPEG file; empty when it does not decode.
inline tPicture decodeFile(const std::string& path) {
  tPicture picture;
  const std::string bytes = fileBytes(path);
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    const png_color white = {255, 255, 255};
    if (png_image_finish_read(&image, &white, picture.rgb.data(), 0, nullptr)) {
      picture.width = image.width, picture.height = image.height;
    } else {
      picture.rgb.clear();
    }
    png_image_free(&image);
    return picture;
  }
  tjhandle decoder = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colours = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (decoder && tjDecompressHeader3(decoder, data, bytes.size(), &width, &height, &subsampling, &colours) == 0) {
    picture.rgb.resize(size_t(width) * height * 3);
    if (tjDecompress2(decoder, data, bytes.size(), picture.rgb.data(), width, 0, height, TJPF_RGB, 0) == 0) {
      picture.width = unsigned(width), picture.height = unsigned(height);
    } else {
      picture.rgb.clear();
    }
  }
  if (decoder) tjDestroy(decoder);
  return picture;
}

// The pixmap's pixels as RGB (24 or 32 bits, or the 8-bit grey index, 0
// white, of IPixmap.h).
inline tPicture pictureOf(IPixmap* pixmap) {
  tPicture picture;
  unsigned bits = 0, width = 0, height = 0;
  if (!pixmap || pixmap->getInfo(&bits, &width, &height) != kcomSuccess || !width || !height) return picture;
  const unsigned channels = bits / 8;
  if (channels != 1 && channels != 3 && channels != 4) return picture;
  std::vector<u8> pixels(size_t(width) * height * channels);
  if (pixmap->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()) != kcomSuccess) {
    return picture;
  }
  picture.width = width, picture.height = height;
  picture.rgb.resize(size_t(width) * height * 3);
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    for (unsigned c = 0; c < 3; ++c) {
      picture.rgb[i * 3 + c] = channels == 1 ? u8(255 - pixels[i]) : pixels[i * channels + c];
    }
  }
  return picture;
}

// The area average of `picture` at `width` x `height`.
inline tPicture reduced(const tPicture& picture, unsigned width, unsigned height) {
  tPicture out{width, height, std::vector<u8>(size_t(width) * height * 3)};
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const unsigned x0 = x * picture.width / width, x1 = std::max(x0 + 1, (x + 1) * picture.width / width);
      const unsigned y0 = y * picture.height / height, y1 = std::max(y0 + 1, (y + 1) * picture.height / height);
      for (unsigned c = 0; c < 3; ++c) {
        double sum = 0;
        for (unsigned yy = y0; yy < y1; ++yy)
          for (unsigned xx = x0; xx < x1; ++xx) sum += picture.rgb[(size_t(yy) * picture.width + xx) * 3 + c];
        out.rgb[(size_t(y) * width + x) * 3 + c] = u8(std::lround(sum / ((x1 - x0) * (y1 - y0))));
      }
    }
  }
  return out;
}

// The thumbnails' tolerance of the served-photo tests: the mean channel
// distance (0 to 255) of two pictures seen at a quarter of the smaller
// one's size, where a matching picture stays well below 8 and another
// picture goes far above it.
constexpr double kMatchingMeanDifference = 8;

// 255 when either picture is empty or their shapes differ by more than 2%.
inline double meanDifference(const tPicture& first, const tPicture& second) {
  if (!first.width || !second.width || !first.height || !second.height) return 255;
  const double ratio = double(first.width) / first.height / (double(second.width) / second.height);
  if (ratio < 0.98 || ratio > 1.02) return 255;
  const unsigned width = std::max(1u, std::min(first.width, second.width) / 4);
  const unsigned height = std::max(1u, std::min(first.height, second.height) / 4);
  const tPicture a = reduced(first, width, height), b = reduced(second, width, height);
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
  return sum / double(a.rgb.size());
}

// Whether a thread of the process `pid` other than a zombie remains. A
// process whose first thread has ended shows as a zombie while its other
// threads are still ending: its parent cannot reap it, nor has it let go
// of its files, until they have.
inline bool hasLiveThread(const std::string& pid) {
  DIR* tasks = opendir(("/proc/" + pid + "/task").c_str());
  if (!tasks) return false;
  bool live = false;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string stat = fileBytes("/proc/" + pid + "/task/" + entry->d_name + "/stat");
    const size_t close = stat.rfind(')');
    live = live || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' &&
                    stat[close + 2] != 'X');
  }
  closedir(tasks);
  return live;
}

// The processes of the groups that are still alive (not zombies, nor ending
// with threads left).
inline std::set<pid_t> liveMembersOf(const std::set<pid_t>& groups) {
  std::set<pid_t> live;
  DIR* proc = opendir("/proc");
  if (!proc) return live;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = pid_t(std::atol(entry->d_name));
    if (pid <= 0) continue;
    // "pid (name) state ppid pgrp ..."; the name may hold spaces.
    const std::string stat = fileBytes("/proc/" + std::string(entry->d_name) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) continue;
    char state = 0;
    long parent = 0, group = 0;
    if (std::sscanf(stat.c_str() + close + 2, "%c %ld %ld", &state, &parent, &group) == 3 &&
        groups.count(pid_t(group)) && (state != 'Z' || hasLiveThread(entry->d_name))) {
      live.insert(pid);
    }
  }
  closedir(proc);
  return live;
}

// The process groups of the live suite processes ("soffice" in their
// command, the service's worker aside) whose command line holds `needle`.
inline std::set<pid_t> suiteGroupsWith(const std::string& needle) {
  std::set<pid_t> groups;
  DIR* proc = opendir("/proc");
  if (!proc) return groups;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = pid_t(std::atol(entry->d_name));
    if (pid <= 0) continue;
    std::string command = fileBytes("/proc/" + std::string(entry->d_name) + "/cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    const pid_t group = getpgid(pid);
    if (group > 0 && command.find("soffice") != std::string::npos &&
        command.find("officeworker") == std::string::npos && command.find(needle) != std::string::npos &&
        !liveMembersOf({group}).empty()) {
      groups.insert(group);
    }
  }
  closedir(proc);
  return groups;
}

// Waits until no process of the groups is alive, at most `seconds`
// (killed processes are reaped by others, soon but not at once).
inline bool groupsEnd(const std::set<pid_t>& groups, double seconds = 20) {
  for (double waited = 0; waited < seconds; waited += 0.05) {
    if (liveMembersOf(groups).empty()) return true;
    usleep(50 * 1000);
  }
  return liveMembersOf(groups).empty();
}

}  // namespace office_test

#endif  // IMPORT_TESTS_OFFICE_SUITE_SUPPORT_H
