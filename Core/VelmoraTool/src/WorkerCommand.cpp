// The worker mode (ToolCommands.h).

#include "CCatalogerClient.h"
#include "CommandLine.h"
#include "ToolCommands.h"

int serveParent() {
  CCatalogerClient client;
  return client.initialize(g_pszMutexKey, g_pszShmemKey) && client.mainLoop();
}
