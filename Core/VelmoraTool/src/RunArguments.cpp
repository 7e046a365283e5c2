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
  tCatalogingCounts counts;
  for (const std::string& name : argument.names) {
    const auto found = byName.find(name);
    if (found == byName.end()) continue;
    counts.added += found->second.added;
    counts.updated += found->second.updated;
    counts.ignored += found->second.ignored;
    counts.failed += found->second.failed;
  }
  return counts;
}
