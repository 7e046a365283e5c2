// Claims on files: one claim at a time across opens and processes, the
// file made when missing, a released claim free again, and a symbolic link
// never followed.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CXString.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "ofiClaims.h"

namespace {

struct tClaim {
  int held = 0;
  int fd = -1;
  int elsewhere = 0;
};

tClaim claim(const std::string& path) {
  tClaim made;
  made.held = ofiClaimFile(CXString(path.c_str()), &made.fd, &made.elsewhere);
  return made;
}

// Whether a child process gets the claim of `path`.
bool childClaims(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) _exit(claim(path).held ? 0 : 1);
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileClaims, OneClaimAtATimeInThisProcessAndOthersUntilItIsReleased) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string path = folder.path("list.lock");
  const tClaim first = claim(path);
  ASSERT_EQ(1, first.held) << takeError();
  EXPECT_TRUE(std::filesystem::exists(path));
  const tClaim second = claim(path);
  EXPECT_EQ(0, second.held);
  EXPECT_EQ(1, second.elsewhere);
  EXPECT_EQ(0u, takeError()) << "a claim held elsewhere is no error";
  EXPECT_FALSE(childClaims(path));
  ofiReleaseClaim(first.fd);
  EXPECT_TRUE(childClaims(path));
  const tClaim third = claim(path);
  EXPECT_EQ(1, third.held);
  ofiReleaseClaim(third.fd);
}

TEST(FileClaims, ASymbolicLinkIsNeverFollowedAndAMissingFolderFails) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string link = folder.path("list.lock");
  std::filesystem::create_symlink(folder.path("elsewhere"), link);
  const tClaim linked = claim(link);
  EXPECT_EQ(0, linked.held);
  EXPECT_EQ(0, linked.elsewhere);
  EXPECT_NE(0u, takeError());
  EXPECT_FALSE(std::filesystem::exists(folder.path("elsewhere")));
  const tClaim missing = claim(folder.path("no/such/list.lock"));
  EXPECT_EQ(0, missing.held);
  EXPECT_EQ(2008u, takeError());
}

}  // namespace
