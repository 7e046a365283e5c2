// Programs run as child processes (ProgramRuns.h).

#include "ProgramRuns.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// Reads `fd` to its end.
std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  return text;
}

std::vector<char*> argumentVector(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

int exitStatusOf(pid_t child) {
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::vector<char*> childEnvironment(const std::vector<std::string>& environment) {
  std::vector<char*> envp;
  for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  for (char** variable = environ; *variable; ++variable) envp.push_back(*variable);
  envp.push_back(nullptr);
  return envp;
}

tToolRun runProgram(const std::string& path, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment) {
  std::vector<char*> argv = argumentVector(path, arguments);
  std::vector<char*> envp = childEnvironment(environment);
  tToolRun result;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  // The outputs are a few kilobytes, less than a pipe holds, so reading one
  // after the other never blocks the program.
  result.out = drain(out[0]);
  result.err = drain(err[0]);
  close(out[0]);
  close(err[0]);
  if (spawned == 0) result.status = exitStatusOf(child);
  return result;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t occurrencesIn(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

CRunningProgram::CRunningProgram(const std::string& path, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& environment, const std::string& errors) {
  std::vector<char*> argv = argumentVector(path, arguments);
  std::vector<char*> envp = childEnvironment(environment);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return;
  }
  m_pid = child;
  m_out = out[0];
}

CRunningProgram::~CRunningProgram() {
  if (m_pid > 0 && !m_ended) {
    kill(m_pid, SIGKILL);
    exitStatusOf(m_pid);
  }
  if (m_out >= 0) close(m_out);
}

bool CRunningProgram::nextLine(std::string* line) {
  for (;;) {
    const std::string::size_type end = m_pending.find('\n');
    if (end != std::string::npos) {
      *line = m_pending.substr(0, end);
      m_pending.erase(0, end + 1);
      return true;
    }
    char buffer[4096];
    const ssize_t n = m_out >= 0 ? read(m_out, buffer, sizeof buffer) : 0;
    if (n <= 0) return false;
    m_pending.append(buffer, size_t(n));
  }
}

int CRunningProgram::finish() {
  if (m_pid <= 0 || m_ended) return -1;
  if (m_out >= 0) drain(m_out);
  m_ended = true;
  return exitStatusOf(m_pid);
}
