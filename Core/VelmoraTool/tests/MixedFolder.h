// A folder of files of many kinds cataloged into a served catalog as a
// user catalogs a real folder: files of the machine's packages copied in
// and files the test makes with the programs of the field, cataloged by
// VelmoraTool, then read back field by field through VelmoraSearch -fields,
// so that each record can be set beside what the field's own tools read
// from the same file.

#ifndef VELMORA_TOOL_TESTS_MIXED_FOLDER_H
#define VELMORA_TOOL_TESTS_MIXED_FOLDER_H

#include <map>
#include <string>
#include <vector>

#include "ProgramRuns.h"
#include "ServedInstance.h"

// One record as VelmoraSearch prints it: field name to value text.
typedef std::map<std::string, std::string> tRecordFields;

class CMixedFolder {
 public:
  // The folder "mixed" in the instance's root.
  explicit CMixedFolder(const ServedInstance& instance);

  const std::string& path() const { return m_path; }
  // Copies the packaged file `source` as `name` (folders made as needed);
  // false when it cannot be read, which the caller reports with the
  // package that should have brought it.
  bool add(const std::string& name, const std::string& source) const;
  // Writes `bytes` as `name`.
  bool write(const std::string& name, const std::string& bytes) const;
  // Runs the shell line `command` in the folder; whether it succeeded.
  bool run(const std::string& command) const;

  // VelmoraTool -catalog of the whole folder.
  tToolRun catalog() const;
  // Every record of the catalog with `fields` besides "Record name" and
  // "Folder name", by its path: the folder below this one, "/", the record
  // name ("a.tar/b.ps" for a member of a.tar, "sub/c.pdf" for a file in
  // sub). A record of another folder keeps its full folder.
  std::map<std::string, tRecordFields> records(const std::vector<std::string>& fields) const;

 private:
  const ServedInstance& m_instance;
  std::string m_path;
};

// The first line the shell line `command` prints, without its line end:
// what a peer program reads of a file.
std::string firstLineOf(const std::string& command);

// The lines of a cataloging run's "W" problems by file name, each file's
// problems joined by "\n".
std::map<std::string, std::string> warningsOf(const tToolRun& run);

#endif  // VELMORA_TOOL_TESTS_MIXED_FOLDER_H
