// The worker mode (ToolCommands.h).

#include <cerrno>
#include <cstdlib>

#include "CCatalogerClient.h"
#include "CommandLine.h"
#include "ToolCommands.h"

namespace {

// The time to connect to the parent, shortened by the tests that start a
// worker whose parent never listens; the parent's own time otherwise.
u32 parentConnectTimeoutMs() {
  const char* text = std::getenv(kToolConnectTimeoutVariable);
  if (!text || *text < '0' || *text > '9') return CCatalogerClient::kParentConnectTimeoutMs;
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (errno || *end || value > CCatalogerClient::kParentConnectTimeoutMs)
    return CCatalogerClient::kParentConnectTimeoutMs;
  return u32(value);
}

}  // namespace

int serveParent() {
  CCatalogerClient client;
  return client.initialize(g_pszMutexKey, g_pszShmemKey, parentConnectTimeoutMs()) && client.mainLoop();
}
