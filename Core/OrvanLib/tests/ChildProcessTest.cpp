// The tests' child processes (ChildProcess.h): a body that throws fails the
// case and its child ends there, instead of carrying the exception back
// into the test framework, which would run the rest of the suite in the
// child beside the parent.

#include "ChildProcess.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "TestFolder.h"

namespace {

bool exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

// Runs inChildProcess(body) in a process of its own, so that the failures
// it reports stay out of this case; its exit status. A child that let the
// exception out leaves the file `escaped`.
template <class Body>
int statusAround(Body body, const std::string& escaped) {
  fflush(nullptr);
  const pid_t around = fork();
  if (around == 0) {
    try {
      inChildProcess(body);
    } catch (...) {
      std::ofstream(escaped) << "the exception left the child";
      _exit(2);
    }
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = -1;
  waitpid(around, &status, 0);
  return status;
}

}  // namespace

TEST(ChildProcess, ABodyThatThrowsFailsTheCaseAndEndsItsChildThere) {
  TestFolder folder;
  const std::string escaped = folder.path("escaped");
  struct Case {
    const char* name;
    void (*body)();
  };
  const Case cases[] = {
      {"a standard exception", [] { throw std::runtime_error("thrown"); }},
      {"anything else", [] { throw 7; }},
      {"a failure", [] { ADD_FAILURE() << "failed on purpose"; }},
  };
  for (const Case& each : cases) {
    const int status = statusAround(each.body, escaped);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << each.name << ": status " << status;
    EXPECT_FALSE(exists(escaped)) << each.name;
    unlink(escaped.c_str());
  }
}
