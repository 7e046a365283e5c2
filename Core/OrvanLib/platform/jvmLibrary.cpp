// Finding libjvm.so and its invocation entry point (jvmLibrary.h).

#include "platform/jvmLibrary.h"

#include <cstdlib>

#include "CXString.h"
#include "osuSharedLibrary.h"

namespace {

// Tries an ordered list of paths until one library both loads and exports the entry point; failing
// at either step moves on to the next path.
constexpr char kServerLibrary[] = "/lib/server/libjvm.so";
constexpr char kDebianDefaultJava[] = "/usr/lib/jvm/default-java";

}  // namespace

std::vector<std::string> jvmLibraryCandidates(const std::string& configuredPath, const char* javaHome) {
  std::vector<std::string> candidates;
  if (!configuredPath.empty()) candidates.push_back(configuredPath);
  // Null is tested before the string is built from it; "/opt/jdk" gives
  // "/opt/jdk/lib/server/libjvm.so".
  if (javaHome && *javaHome) candidates.push_back(std::string(javaHome) + kServerLibrary);
  candidates.push_back(std::string(kDebianDefaultJava) + kServerLibrary);
  return candidates;
}

tJNICreateJavaVM jvmFindCreateJavaVM(const std::string& configuredPath) {
  for (const std::string& path : jvmLibraryCandidates(configuredPath, getenv("JAVA_HOME"))) {
    const CXString libraryPath(path.c_str());
    osuSharedLibraryHandle library = nullptr;
    if (!osuLoadSharedLibrary(&libraryPath, &library)) continue;
    if (void* entry = osuFindSharedLibrarySymbol(&library, "JNI_CreateJavaVM")) {
      // The handle is deliberately not closed here: unloading the library would leave the returned
      // pointer dangling.
      return reinterpret_cast<tJNICreateJavaVM>(entry);
    }
    osuCloseSharedLibrary(&library);
  }
  return nullptr;
}
