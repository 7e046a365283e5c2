// The anchor of catalog_tool_bench: what cataloging a folder of JPEG files
// cannot do without, done by a plain program — each file read whole, its
// MD5 taken (OpenSSL) and its pixels decoded by libjpeg at the scale the
// JPEG filter picks for a 256-pixel thumbnail — on a number of plain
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

// After <cstdio>, whose FILE and size_t it uses.
#include <jpeglib.h>
#include <openssl/evp.h>

namespace {

constexpr unsigned kThumbnailSide = 256;

// The largest reduction 1/m (m of 1, 2, 4, 8) whose image still reaches
// the thumbnail's side in width or height, as the filter's thumbnail path
// chooses it.
unsigned reduction(unsigned width, unsigned height) {
  unsigned m = 1;
  while (m < 8 && (width / (2 * m) >= kThumbnailSide || height / (2 * m) >= kThumbnailSide)) m *= 2;
  return m;
}

bool md5(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  return EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) == 1;
}

bool decode(const std::string& bytes) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.scale_num = 1;
  info.scale_denom = reduction(info.image_width, info.image_height);
  jpeg_start_decompress(&info);
  std::vector<unsigned char> row(size_t(info.output_width) * info.output_components);
  while (info.output_scanline < info.output_height) {
    unsigned char* rows[] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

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
        std::ifstream in(files[file], std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!md5(bytes) || !decode(bytes)) failed = true;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%zu files in %.2f s: %.1f files/s\n", files.size(), seconds, seconds > 0 ? files.size() / seconds : 0);
  return failed ? 1 : 0;
}
