// The arguments of -catalog that share one cataloging run. A run per
// argument reads its files behind the start and the end of a run, whose
// last files leave cores idle; consecutive plain files and folders are
// therefore given to one run as a path list. The run reports each file by
// its name alone, so the arguments of a run must hold no name twice: each
// closing line then sums the counts of the names its argument holds.

#ifndef VELMORA_TOOL_RUN_ARGUMENTS_H
#define VELMORA_TOOL_RUN_ARGUMENTS_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "CCatalogerClient.h"
#include "CListOf.h"

// The most files one run of file arguments takes, so that the assets it
// holds at once stay few whatever the command line holds.
inline constexpr size_t kMaxFilesPerRun = 1000;
// The most names the arguments of one run hold: the tool keeps them all
// while the run lasts, so their memory stays bounded however large the
// folders.
inline constexpr size_t kMaxNamesPerRun = 50000;

// An argument of a shared run and the names the run may report its files
// and entries by.
struct tRunArgument {
  const char* path = nullptr;
  bool isFile = false;  // a plain file, else a folder
  std::vector<std::string> names;
};

// The arguments from `first` on that share its run: plain files whose
// paths fit a line of a path list (one name each, and at most
// kMaxFilesPerRun of them) and folders whose every entry below is a file
// or a folder that can be read (a symbolic link may lead the run to files
// of another argument). The run ends before an argument that does not
// fit, or whose names meet names already in it; empty when the argument
// at `first` cannot share a run at all.
std::vector<tRunArgument> argumentsOfOneRun(const CListOf<char*>& positional, unsigned first);

// The counts of an argument's names in a run's counts by name, those of
// the assets taken out of its files included.
tCatalogingCounts countsOf(const tRunArgument& argument, const std::map<std::string, tCatalogingCounts>& byName);

// The regular files at `path`: 1 for a file, the files below it for a
// folder (links followed, each folder counted once); 0 for what cannot be
// read. For the files a run that stopped early never reached.
unsigned countFilesBelow(const char* path);

#endif  // VELMORA_TOOL_RUN_ARGUMENTS_H
