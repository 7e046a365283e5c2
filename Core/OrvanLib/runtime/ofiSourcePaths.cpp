// Source file paths as the compiler named them, made relative to the source
// tree (ofiFiles.h). The compiler names a source by the path it was given:
// relative to the build folder, often through a batch file's folder
// ("Core/VlDBEngine/VlDBEngineObjects.batches/../../../../../Core/..."), or
// absolute without the compiler cache. This unit's own path tells where
// the tree begins in the second case.

#include <string>
#include <vector>

#include "CXString.h"
#include "ofiFiles.h"

namespace {

// This file's place in the tree.
constexpr char kOwnTreePath[] = "Core/OrvanLib/runtime/ofiSourcePaths.cpp";

// `path` with "." and empty steps dropped and each "name/.." folded away;
// the ".." that climb out of a relative path's start are kept.
std::string folded(const std::string& path) {
  const bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> steps;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(start, end - start);
    if (step == "..") {
      if (!steps.empty() && steps.back() != "..") {
        steps.pop_back();
      } else if (!absolute) {
        steps.push_back(step);
      }
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    start = end + 1;
  }
  std::string joined = absolute ? "/" : "";
  for (size_t index = 0; index < steps.size(); ++index) joined += (index ? "/" : "") + steps[index];
  return joined;
}

// Folded, without the ".." steps a build-relative path begins with.
std::string withinTree(const std::string& path) {
  std::string inside = folded(path);
  while (inside.rfind("../", 0) == 0) inside.erase(0, 3);
  return inside;
}

// The folder the tree begins in as the compiler saw it ("" when it names
// sources relative to the tree, "/…/" when absolute).
const std::string& treeFolder() {
  static const std::string folder = [] {
    const std::string own = withinTree(__FILE__);
    const std::string tail = kOwnTreePath;
    const bool found = own.size() >= tail.size() && own.compare(own.size() - tail.size(), tail.size(), tail) == 0;
    return found ? own.substr(0, own.size() - tail.size()) : std::string();
  }();
  return folder;
}

}  // namespace

int ofiGetSourceTreePath(const char* compiledPath, CXString* out) {
  std::string path = withinTree(compiledPath ? compiledPath : "");
  const std::string& tree = treeFolder();
  if (!tree.empty() && path.rfind(tree, 0) == 0) path.erase(0, tree.size());
  *out = CXString(path.c_str());
  return 1;
}
