// Application folders of the tests' own for VelmoraTool: bin holds a copy
// of the built tool, lib links to the build's libraries, resources and
// module folders (Components a folder of links, to which a test may add
// modules), conf and etc link to the build's, and var is empty and
// private. The tool derives every folder from its program's path, so the
// copy works in this folder. Removed with the object.

#ifndef VELMORA_TOOL_TESTS_TOOL_FOLDER_H
#define VELMORA_TOOL_TESTS_TOOL_FOLDER_H

#include <string>
#include <vector>

#include "ProgramRuns.h"

class ToolFolder {
 public:
  struct tOptions {
    // var as a plain file: the registry cannot be made, so the base
    // library cannot start.
    bool varIsAFile = false;
    // Modules (paths) linked into lib/Components beside the build's.
    std::vector<std::string> extraComponents;
  };

  explicit ToolFolder(const tOptions& options);
  ToolFolder() : ToolFolder(tOptions{}) {}
  ~ToolFolder();
  ToolFolder(const ToolFolder&) = delete;
  ToolFolder& operator=(const ToolFolder&) = delete;

  const std::string& root() const { return m_root; }
  // The tool's path in this folder: bin/VelmoraTool.
  std::string program() const { return m_root + "/bin/VelmoraTool"; }

  // Runs the tool with `arguments` (after the program path), with the
  // test's environment plus `environment` ("NAME=value"), no standard
  // input, and waits for it to end.
  tToolRun run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) const;

 private:
  std::string m_root;
};

#endif  // VELMORA_TOOL_TESTS_TOOL_FOLDER_H
