// The anchor of catalog_tool_bench: the floor of PlainJpegRead.h done by a
// plain program for every JPEG file of a folder, on a number of plain
// threads that take the files in turn.
//
//   jpeg_read_baseline <folder> <threads>
//
// Prints "<files> files in <seconds> s: <files per second> files/s".

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "PlainJpegRead.h"

namespace {

std::vector<std::filesystem::path> jpegFiles(const char* folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".jpg") files.push_back(entry.path());
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc == 3 ? std::atoi(argv[2]) : 0;
  if (threads < 1) {
    std::fprintf(stderr, "usage: jpeg_read_baseline <folder> <threads>\n");
    return 2;
  }
  const std::vector<std::filesystem::path> files = jpegFiles(argv[1]);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int index = 0; index < threads; ++index) {
    workers.emplace_back([&] {
      for (size_t file; (file = next++) < files.size();) {
        if (!plainJpegRead(files[file])) failed = true;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%zu files in %.2f s: %.1f files/s\n", files.size(), seconds, seconds > 0 ? files.size() / seconds : 0);
  return failed ? 1 : 0;
}
