// -catalog, -checkin and -update (ToolCommands.h): each argument is one
// call of the worker-side client, whose errors are printed after the call,
// so that a failed file of any argument is reported, and reported once.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "CCatalogerClient.h"
#include "COrvanCOM.h"
#include "CStdSet.h"
#include "CXString.h"
#include "CommandLine.h"
#include "IOrvanErrorInfo.h"
#include "ToolCommands.h"
#include "IUnknown.h"
#include "uerErrors.h"

namespace {

// The catalog of -catname with the options of the command line.
class CToolCatalog {
 public:
  CToolCatalog() : m_set(g_pszAHSet), m_permissions(g_pszPermTemplate) {}

  // Logs in with a new connection identifier and opens the catalog with
  // write access; 0 with the thread's error recorded.
  int open() {
    _GUID connection{};
    COrvanCOM* framework = comGetFramework();
    if (!framework || comFailed(framework->CoCreateGuid(&connection))) return uerNoError(int(kcomFailure));
    return m_client.openCatalog(1, CXString(g_pszServer), CXString(g_pszUser), CXString(g_pszPassword),
                                CXString(connection), CXString(g_pszCatalog), &m_catalogID);
  }

  // One argument's call; its error list, when the call gives one, goes to
  // *errors.
  int run(const char* argument, IOrvanErrorList** errors);
  // The outcomes of the files of the last run's argument; null when it
  // cataloged or updated nothing (a check-in, a rejected record ID).
  const tCatalogingOutcomes* outcomes() const { return m_counted ? &m_client.lastOutcomes() : nullptr; }

  CCatalogerClient& client() { return m_client; }

 private:
  int catalog(const char* path, IOrvanErrorList** errors);
  int checkIn(int recordID);
  int update(int recordID, IOrvanErrorList** errors);

  CCatalogerClient m_client;
  int m_catalogID = -1;
  bool m_counted = false;
  const CXString m_set;
  const CXString m_permissions;
};

// A record ID of the command line: a decimal number from 1 to INT_MAX and
// nothing else, so that a mistyped argument never works on another record.
bool parseRecordID(const char* text, int* recordID) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno || *end || value < 1 || value > INT_MAX) return false;
  *recordID = int(value);
  return true;
}

int CToolCatalog::catalog(const char* path, IOrvanErrorList** errors) {
  return m_client.catalogAsset(m_set, CXString(), m_catalogID, CXString(path), m_permissions, 0, 0, CStdSet<int>(),
                               errors);
}

int CToolCatalog::checkIn(int recordID) {
  return m_client.checkIn(m_set, m_catalogID, recordID, CXString(g_pszCheckinUser), CXString(g_pszComment), 0, 0,
                          nullptr);
}

int CToolCatalog::update(int recordID, IOrvanErrorList** errors) {
  CStdSet<int> records;
  return records.add(recordID) && m_client.updateItems(m_set, m_permissions, m_catalogID, records, nullptr, g_bForce,
                                                       g_bIncludeContained, nullptr, errors);
}

int CToolCatalog::run(const char* argument, IOrvanErrorList** errors) {
  m_counted = g_command == kToolCatalog;
  if (g_command == kToolCatalog) return catalog(argument, errors);
  int recordID = 0;
  if (!parseRecordID(argument, &recordID)) {
    std::fprintf(stderr, "Error: \"%s\" is not a record ID (a number from 1 to %d)\n", argument, INT_MAX);
    return 0;
  }
  if (g_command == kToolCheckIn) return checkIn(recordID);
  m_counted = true;
  return update(recordID, errors);
}

// The closing line of a -catalog or -update argument: how its files ended.
void printOutcomes(const char* argument, const tCatalogingOutcomes& outcomes) {
  std::fprintf(stderr, "%s: %u added, %u updated, %u ignored, %u failed\n", argument, outcomes.added,
               outcomes.updated, outcomes.ignored, outcomes.failed);
}

// Whether the list, or without one the thread's collected errors, holds an
// error: endCollectError prints these as "Error:" lines.
bool hasErrors(IOrvanErrorList* errors) {
  CInterfacePtr<IOrvanErrorList> list(errors);
  if (!list) uerGetCollectedErrors(&list);
  unsigned count = 0;
  return list && !comFailed(list->countErrors(&count)) && count > 0;
}

}  // namespace

int runCatalogCommand(const CListOf<char*>& positional) {
  CToolCatalog catalog;
  CCatalogerClient& client = catalog.client();
  client.beginCollectError();
  if (!catalog.open()) {
    client.endCollectError(0, 0, nullptr);
    return 0;
  }
  client.endCollectError(1, 0, nullptr);
  int allDone = 1;
  for (u32 i = 0; i < positional.count; ++i) {
    client.beginCollectError();
    CInterfacePtr<IOrvanErrorList> errors;
    const int done = catalog.run(positional.elements[i], &errors);
    if (!done || hasErrors(errors)) allDone = 0;
    client.endCollectError(done, 0, errors);
    if (const tCatalogingOutcomes* outcomes = catalog.outcomes()) printOutcomes(positional.elements[i], *outcomes);
    std::fflush(stdout);
    std::fflush(stderr);
  }
  return allDone;
}
