// The tests' side of the programs' test hooks (dbgTestHooks.h): a
// Unix-domain socket in a folder of the test's own, named to the programs
// through their environment. Every hook that a program passes reaches the
// handler on a thread of the server's own, one per hook, and the program
// goes on when the handler returns; so a handler may wait for an event of
// the test (a barrier of several programs) or act at that very moment
// (delete the file being cataloged, kill the server).

#ifndef VELMORA_TOOL_TESTS_TEST_HOOK_SERVER_H
#define VELMORA_TOOL_TESTS_TEST_HOOK_SERVER_H

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestHookServer {
 public:
  typedef std::function<void(const std::string& point, const std::string& detail)> tHandler;

  // Listens on "<folder>/hooks"; a failure of the test when it cannot.
  // REQUIRES: `handler` may be called on several threads at once.
  TestHookServer(const std::string& folder, tHandler handler);
  // Stops listening and waits for every handler still running.
  ~TestHookServer();
  TestHookServer(const TestHookServer&) = delete;
  TestHookServer& operator=(const TestHookServer&) = delete;

  // "VELMORA_TEST_HOOKS=<socket>", for a program's environment.
  std::string environment() const;

 private:
  void acceptLoop();
  void serve(int connection);

  const tHandler m_handler;
  std::string m_path;
  int m_listener = -1;
  int m_stop[2] = {-1, -1};
  std::thread m_acceptor;
  std::mutex m_lock;  // guards m_served
  std::vector<std::thread> m_served;
};

#endif  // VELMORA_TOOL_TESTS_TEST_HOOK_SERVER_H
