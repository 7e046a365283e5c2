// Feeds arbitrary program paths to the composition of the base library's
// own path, in a buffer exactly as large as the one the library start uses,
// so that a write past it is caught. Besides running clean, it checks that
// a path is given exactly when the program's folder leaves room for the
// library's relative path, and that it is always terminated in the buffer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "runtime/OrvanLibServices.h"

namespace {

constexpr size_t kPathBufferSize = 1024;
constexpr size_t kLibraryFromAppFolderSize = sizeof "/../lib/libOrvanLib.so";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string appPath(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  std::vector<char> buffer(kPathBufferSize);
  const int fits = orvanLibComposeLibraryPath(appPath.c_str(), buffer.data(), buffer.size());
  const size_t slash = appPath.rfind('/');
  const size_t folder = slash == std::string::npos ? appPath.size() : slash;
  fuzzCheck(fits == (folder + kLibraryFromAppFolderSize <= kPathBufferSize ? 1 : 0));
  const size_t length = strnlen(buffer.data(), buffer.size());
  fuzzCheck(length < buffer.size());
  fuzzCheck(fits ? length > 0 : length == 0);
  return 0;
}
