// Running a test's body in a child process, for cases that change what a
// process keeps for good (its locale, its product information, a library
// that counts as started).

#ifndef ORVANLIB_TESTS_CHILD_PROCESS_H
#define ORVANLIB_TESTS_CHILD_PROCESS_H

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>

// Runs `body` in a child process, whose failures it reports on its own
// output, and expects the child to end without one. A body that throws
// fails there: let through, the exception would reach the test framework
// in the child, which would go on running the rest of the suite beside
// the parent.
template <class Body>
void inChildProcess(Body body) {
  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    try {
      body();
    } catch (const std::exception& error) {
      ADD_FAILURE() << "the child's body threw: " << error.what();
    } catch (...) {
      ADD_FAILURE() << "the child's body threw";
    }
    fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
}

#endif  // ORVANLIB_TESTS_CHILD_PROCESS_H
