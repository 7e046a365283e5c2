// A private temporary folder for a test, removed with everything in it when
// the test ends. Symbolic links inside it are removed, never followed.

#ifndef ORVANLIB_TESTS_TEST_FOLDER_H
#define ORVANLIB_TESTS_TEST_FOLDER_H

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TestFolder {
 public:
  TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) root_ = pattern;
  }
  ~TestFolder() {
    if (root_.empty()) return;
    std::error_code ignored;
    // Give back write and search rights a test took away, so that the
    // folder can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (!it->is_symlink()) chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(root_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  bool ok() const { return !root_.empty(); }
  const std::string& root() const { return root_; }
  // The root with symbolic links resolved (the temporary folder may lie
  // behind one), as the file layer reports paths.
  std::string resolvedRoot() const {
    char resolved[PATH_MAX];
    return realpath(root_.c_str(), resolved) ? resolved : root_;
  }
  // The folder itself, or the path `name` inside it.
  std::string path(const std::string& name = "") const { return name.empty() ? root_ : root_ + "/" + name; }
  // Copies the fixture module `name` to `relative` (making its folders) and
  // returns the copy's path. Defined with the fixture modules, in
  // ComponentTestSupport.cpp.
  std::string copyFixture(const char* name, const std::string& relative) const;

  // Writes `bytes` to the file `name` (folders must exist) and returns its path.
  std::string writeFile(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
    const std::string file = path(name);
    std::ofstream(file, std::ios::binary) << bytes;
    chmod(file.c_str(), mode);
    return file;
  }
  std::string makeFolder(const std::string& name, mode_t mode = 0755) const {
    const std::string folder = path(name);
    mkdir(folder.c_str(), mode);
    return folder;
  }
  // The names of the entries of the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string root_;
};

#endif  // ORVANLIB_TESTS_TEST_FOLDER_H
