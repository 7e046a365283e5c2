// The arguments of -catalog that share one cataloging run (RunArguments.h).

#include "RunArguments.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <set>

namespace {

// The kind of `entry` of the folder `folder`, from the entry itself where
// the file system gives it, else from lstat (never following a link).
unsigned char entryType(const std::string& folder, const dirent* entry) {
  if (entry->d_type != DT_UNKNOWN) return entry->d_type;
  struct stat status = {};
  if (lstat((folder + "/" + entry->d_name).c_str(), &status) != 0) return DT_UNKNOWN;
  if (S_ISREG(status.st_mode)) return DT_REG;
  return S_ISDIR(status.st_mode) ? DT_DIR : DT_UNKNOWN;
}

// Adds the names of every entry below `folder` to `names`; false when an
// entry is neither a file nor a folder, a folder cannot be read whole, or
// the names would pass kMaxNamesPerRun.
bool addNamesBelow(const std::string& folder, std::vector<std::string>* names) {
  DIR* const listing = opendir(folder.c_str());
  if (!listing) return false;
  bool whole = true;
  for (;;) {
    errno = 0;
    // The tool's one thread lists folders here: its own stream needs no
    // serialised form.
    const dirent* const entry = readdir(listing);
    if (!entry) {
      whole = errno == 0;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const unsigned char type = entryType(folder, entry);
    if ((type != DT_REG && type != DT_DIR) || names->size() >= kMaxNamesPerRun) {
      whole = false;
      break;
    }
    names->emplace_back(entry->d_name);
    if (type == DT_DIR && !addNamesBelow(folder + "/" + entry->d_name, names)) {
      whole = false;
      break;
    }
  }
  closedir(listing);
  return whole;
}

// The argument as a member of a shared run, with `files` the plain files
// the run holds so far; false when it cannot be one.
bool readRunArgument(const char* path, size_t files, tRunArgument* argument) {
  struct stat status = {};
  if (std::strpbrk(path, "\r\n") || stat(path, &status) != 0) return false;
  argument->path = path;
  argument->isFile = S_ISREG(status.st_mode);
  if (argument->isFile) {
    const char* const slash = std::strrchr(path, '/');
    argument->names.emplace_back(slash ? slash + 1 : path);
    return files < kMaxFilesPerRun;
  }
  return S_ISDIR(status.st_mode) && addNamesBelow(path, &argument->names);
}

// Adds the files below `folder` to *files, following links as the run does
// and entering each folder once.
void countFilesIn(const std::string& folder, std::set<std::pair<dev_t, ino_t>>* walked, unsigned* files) {
  struct stat status = {};
  if (stat(folder.c_str(), &status) != 0 || !walked->insert({status.st_dev, status.st_ino}).second) return;
  DIR* const listing = opendir(folder.c_str());
  if (!listing) return;
  while (const dirent* const entry = readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const std::string path = folder + "/" + entry->d_name;
    struct stat target = {};
    if (stat(path.c_str(), &target) != 0) continue;
    if (S_ISREG(target.st_mode)) ++*files;
    if (S_ISDIR(target.st_mode)) countFilesIn(path, walked, files);
  }
  closedir(listing);
}

}  // namespace

std::vector<tRunArgument> argumentsOfOneRun(const CListOf<char*>& positional, unsigned first) {
  std::vector<tRunArgument> arguments;
  std::set<std::string> names;
  size_t files = 0;
  for (unsigned i = first; i < positional.count; ++i) {
    tRunArgument argument;
    if (!readRunArgument(positional.elements[i], files, &argument) ||
        names.size() + argument.names.size() > kMaxNamesPerRun)
      break;
    const std::set<std::string> own(argument.names.begin(), argument.names.end());
    bool apart = own.size() == argument.names.size();
    for (const std::string& name : own) apart = apart && !names.count(name);
    if (!apart) break;
    names.insert(own.begin(), own.end());
    if (argument.isFile) ++files;
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

tCatalogingCounts countsOf(const tRunArgument& argument, const std::map<std::string, tCatalogingCounts>& byName) {
  const std::set<std::string> own(argument.names.begin(), argument.names.end());
  tCatalogingCounts counts;
  for (const auto& [name, named] : byName) {
    // An asset taken out of a file is named after it: "sample.tar/a.ps".
    if (!own.count(name.substr(0, name.find('/')))) continue;
    counts.added += named.added;
    counts.updated += named.updated;
    counts.ignored += named.ignored;
    counts.failed += named.failed;
    counts.files += named.files;
  }
  return counts;
}

unsigned countFilesBelow(const char* path) {
  struct stat status = {};
  if (stat(path, &status) != 0) return 0;
  if (!S_ISDIR(status.st_mode)) return S_ISREG(status.st_mode) ? 1 : 0;
  unsigned files = 0;
  std::set<std::pair<dev_t, ino_t>> walked;
  countFilesIn(path, &walked, &files);
  return files;
}
