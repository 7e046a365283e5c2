// The lines a cataloging run of the tool prints for its files ("A", "E",
// "I" and "U", tab-separated, CCatalogerClientCatalogingListener.cpp), read
// back by the tests that check them against the catalog.

#ifndef VELMORA_TOOL_TESTS_TOOL_RUN_LINES_H
#define VELMORA_TOOL_TESTS_TOOL_RUN_LINES_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ProgramRuns.h"

struct tRunLines {
  // Per kind ('A', 'E', 'I', 'U', 'W') the file names.
  std::map<char, std::multiset<std::string>> names;
  // The reason of each failed file.
  std::map<std::string, std::string> reasons;
  // Every line that is not a file's, in order.
  std::vector<std::string> other;
};

// The lines of both of the run's streams, standard output first.
tRunLines linesOf(const tToolRun& run);

#endif  // VELMORA_TOOL_TESTS_TOOL_RUN_LINES_H
