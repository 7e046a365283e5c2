// Programs started as processes of their own (ChildProcess.h).

#include "support/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>

extern char** environ;

namespace {

// The environment of a child: this process's, less GoogleTest's sharding,
// so that a test program started again runs every case its filter names,
// whichever shard of its parent started it.
std::vector<char*> childEnvironment() {
  std::vector<char*> kept;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view variable(*entry);
    if (!variable.starts_with("GTEST_SHARD_INDEX=") && !variable.starts_with("GTEST_TOTAL_SHARDS=") &&
        !variable.starts_with("GTEST_SHARD_STATUS_FILE="))
      kept.push_back(*entry);
  }
  kept.push_back(nullptr);
  return kept;
}

}  // namespace

CPipedChild::CPipedChild(const std::vector<std::string>& arguments) {
  int out[2];
  if (arguments.empty() || pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> all = arguments;
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  std::vector<char*> environment = childEnvironment();
  const int spawned = posix_spawn(&child, all[0].c_str(), &actions, nullptr, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return;
  }
  m_pid = child;
  m_output = fdopen(out[0], "r");
}

CPipedChild::~CPipedChild() { wait(); }

bool CPipedChild::kill() { return started() && ::kill(m_pid, SIGKILL) == 0; }

int CPipedChild::wait() {
  if (m_output) std::fclose(m_output);
  m_output = nullptr;
  if (!started()) return -1;
  int status = 0;
  waitpid(m_pid, &status, 0);
  m_pid = -1;
  return status;
}

bool killedBySigkill(int status) { return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
