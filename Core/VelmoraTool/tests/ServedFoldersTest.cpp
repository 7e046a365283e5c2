// Cataloging runs of the tool into a served catalog through folders that
// hold more than files and folders: named pipes, sockets, links to devices,
// symbolic links of every kind, folders that may not be read, and an
// argument that does not exist. The run ends at once, each entry that is not
// cataloged has one line with its reason, and the counts add up.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ServedInstance.h"
#include "ToolRunLines.h"

namespace fs = std::filesystem;

namespace {

// The sample files below `folder`, by path.
std::vector<fs::path> samplesIn(const std::string& folder) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".jpg") files.push_back(entry.path());
  return files;
}

// The closing line the tool prints for the argument `path`.
std::string outcomesLine(const std::string& path, unsigned added, unsigned ignored, unsigned failed) {
  return path + ": " + std::to_string(added) + " added, 0 updated, " + std::to_string(ignored) + " ignored, " +
         std::to_string(failed) + " failed";
}

}  // namespace

TEST(ServedFolders, EntriesThatAreNotFilesEndTheRunAtOnceEachWithOneLineAndACount) {
  ServedInstance instance{sampleImagesOnly()};
  ASSERT_TRUE(instance.serving());
  const std::string samples = instance.writeSamples("samples", 3);
  ASSERT_FALSE(samples.empty());
  const std::vector<fs::path> files = samplesIn(samples);
  ASSERT_EQ(3u, files.size());
  const std::string outside = instance.root() + "/outside.jpg";
  fs::copy_file(files[0], outside);
  // Entries that are never opened: a pipe would hold the reader for ever, a
  // socket cannot be read, a device is no asset.
  ASSERT_EQ(0, mkfifo((samples + "/pipe").c_str(), 0600));
  ASSERT_EQ(0, mknod((samples + "/socket").c_str(), S_IFSOCK | 0600, 0));
  std::vector<std::string> refused = {"pipe", "socket"};
  const std::vector<std::pair<std::string, std::string>> links = {
      {"device", "/dev/null"}, {"dangling", "nowhere"}, {"loop", "."}, {"chain", "chain"}, {"outside.jpg", outside},
  };
  for (const auto& [name, target] : links) {
    ASSERT_EQ(0, symlink(target.c_str(), (samples + "/" + name).c_str()));
    refused.push_back(name);
  }
  // Links inside the tree are followed: a file met twice is found stored
  // the second time; a folder is walked once, whichever way comes first.
  ASSERT_EQ(0, symlink(files[1].c_str(), (samples + "/again.jpg").c_str()));
  ASSERT_EQ(0, symlink(files[2].parent_path().c_str(), (samples + "/againFolder").c_str()));
  const unsigned again = 1;
  // The superuser reads every folder.
  if (geteuid() != 0) {
    ASSERT_EQ(0, mkdir((samples + "/locked").c_str(), 0));
    refused.push_back("locked");
  }
  const std::string missing = instance.root() + "/missing";
  const tToolRun run = instance.runTool({"-catalog", samples, missing});
  const std::string output = run.out + run.err;
  const tRunLines lines = linesOf(run);
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    EXPECT_EQ(1u, lines.names.count('E') ? lines.names.at('E').count(name) : 0u) << output;
    EXPECT_NE("", lines.reasons.count(name) ? lines.reasons.at(name) : std::string());
    // Its line, and no second report of it at the end.
    EXPECT_EQ(1u, occurrencesIn(run.err, "\t" + name + "\t")) << run.err;
    EXPECT_EQ(0u, occurrencesIn(run.err, name + ":")) << run.err;
  }
  EXPECT_EQ(size_t(3), lines.names.count('A') ? lines.names.at('A').size() : 0u) << output;
  EXPECT_EQ(std::multiset<std::string>{files[1].filename().string()},
            lines.names.count('I') ? lines.names.at('I') : std::multiset<std::string>())
      << output;
  // The manifest beside the samples is a file no filter reads.
  EXPECT_EQ(1u, occurrencesIn(run.err, outcomesLine(samples, 3, again, unsigned(refused.size()) + 1))) << output;
  EXPECT_EQ(1u, occurrencesIn(run.err, outcomesLine(missing, 0, 0, 1))) << run.err;
  EXPECT_NE(0, run.status) << "a run with failed files does not report success";
  EXPECT_EQ(3, instance.countRecords());
}
