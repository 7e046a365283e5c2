// -catalog, -checkin, -update, -convert, -convertFiles and -doassetaction
// (ToolCommands.h): each argument is one call of the worker-side client,
// whose errors are printed after the call, so that a failed file of any
// argument is reported, and reported once. Consecutive file and folder
// arguments of -catalog share one call where their names allow
// (RunArguments.h).

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CCataloger.h"
#include "CCatalogerClient.h"
#include "COrvanCOM.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "CommandLine.h"
#include "IOrvanErrorInfo.h"
#include "IUnknown.h"
#include "ItemIdentifier.h"
#include "RunArguments.h"
#include "ToolCommands.h"
#include "uerErrors.h"

namespace {

// Whether the list, or without one the thread's collected errors, holds an
// error: endCollectError prints these as "Error:" lines.
bool hasErrors(IOrvanErrorList* errors) {
  CInterfacePtr<IOrvanErrorList> list(errors);
  if (!list) uerGetCollectedErrors(&list);
  unsigned count = 0;
  return list && !comFailed(list->countErrors(&count)) && count > 0;
}

// The closing line of a cataloged path or an updated record: how its files
// ended, and after a run that stopped early how many it never reached.
void printOutcomes(const char* argument, const tCatalogingCounts& outcomes, bool stoppedEarly) {
  std::string unreached;
  if (stoppedEarly && g_command == kToolCatalog) {
    const unsigned files = countFilesBelow(argument);
    if (files > outcomes.files) unreached = ", " + std::to_string(files - outcomes.files) + " not reached";
  }
  std::fprintf(stderr, "%s: %u added, %u updated, %u ignored, %u failed%s\n", argument, outcomes.added,
               outcomes.updated, outcomes.ignored, outcomes.failed, unreached.c_str());
}

// The catalog of -catname with the options of the command line.
class CToolCatalog {
 public:
  CToolCatalog() : m_set(g_pszAHSet), m_permissions(g_pszPermTemplate) {}

  // Logs in with a new connection identifier and opens the catalog, with
  // write access unless the command only reads, its errors printed; 1 when
  // it opened without any. Files are converted without a catalog.
  int open();
  int isOpen() const { return m_opened; }
  // Whether the server of the catalog no longer answers.
  int serverLost();
  // Whether the runs stopped before their end: the server was lost or the
  // tool was interrupted.
  bool stoppedEarly() { return CCataloger::runsInterrupted() || serverLost(); }
  // One argument, its errors printed after its call; 1 when it was done
  // without any.
  int runArgument(const char* argument);
  // -catalog of the arguments of one run (argumentsOfOneRun): the lines of
  // their files as they are done, the errors after the run, then each
  // argument's closing line in order; 1 when it was done without errors.
  int runShared(const std::vector<tRunArgument>& arguments);

 private:
  // The client's call of the command; its error list, when it gives one,
  // goes to *errors.
  int call(const char* argument, int recordID, IOrvanErrorList** errors);
  // The converter of -module, then the record's or the file's conversion.
  int convert(const char* argument, int recordID);

  CCatalogerClient m_client;
  int m_opened = 0;
  int m_catalogID = -1;
  const CXString m_set;
  const CXString m_permissions;
};

int CToolCatalog::open() {
  if (g_command == kToolConvertFiles) {
    m_opened = 1;
    return 1;
  }
  m_client.beginCollectError();
  _GUID connection{};
  COrvanCOM* framework = comGetFramework();
  const int made = framework && !comFailed(framework->CoCreateGuid(&connection));
  if (!made) uerNoError(int(kcomFailure));
  const int writeAccess = g_command != kToolConvert;
  m_opened =
      made && m_client.openCatalog(writeAccess, CXString(g_pszServer), CXString(g_pszUser), CXString(g_pszPassword),
                                   CXString(connection), CXString(g_pszCatalog), &m_catalogID);
  const int clean = m_opened && !hasErrors(nullptr);
  m_client.endCollectError(m_opened, 0, nullptr);
  if (!m_opened && !*g_pszPassword) {
    std::fprintf(stderr,
                 "Error: no password was given: the tool takes it from -password or from the environment "
                 "variable %s\n",
                 kToolPasswordVariable);
  }
  return clean;
}

int CToolCatalog::serverLost() { return g_command != kToolConvertFiles && !m_client.serverAnswers(); }

int CToolCatalog::call(const char* argument, int recordID, IOrvanErrorList** errors) {
  switch (g_command) {
    case kToolCatalog:
      return m_client.catalogAsset(m_set, CXString(), m_catalogID, CXString(argument), m_permissions, 0, 0,
                                   CStdSet<int>(), errors);
    case kToolCheckIn:
      return m_client.checkIn(m_set, m_catalogID, recordID, CXString(g_pszCheckinUser), CXString(g_pszComment), 0, 0,
                              nullptr);
    case kToolConvert:
    case kToolConvertFiles:
      return convert(argument, recordID);
    case kToolAssetAction: {
      CStdVector<tItemIdentifier> items;
      return items.add(tItemIdentifier{m_catalogID, recordID}) &&
             m_client.doAssetAction(CXString(g_pszAssetAction), items, CXString(g_pszDstPath), 0);
    }
    default: {
      CStdSet<int> records;
      return records.add(recordID) && m_client.updateItems(m_set, m_permissions, m_catalogID, records, nullptr,
                                                           g_bForce, g_bIncludeContained, nullptr, errors);
    }
  }
}

int CToolCatalog::convert(const char* argument, int recordID) {
  _GUID converter{};
  if (!m_client.findConverterModule(m_set, m_catalogID, g_pszModule, &converter)) return 0;
  const CXString destination(g_pszDstPath);
  const CXString parameters(g_pszConvParam);
  if (g_command == kToolConvert)
    return m_client.convertAsset(m_set, m_catalogID, recordID, destination, parameters, converter);
  return m_client.convertAsset(m_set, CXString(argument), destination, parameters, converter, 0);
}

int CToolCatalog::runArgument(const char* argument) {
  int recordID = 0;
  const bool takesRecords = g_command != kToolCatalog && g_command != kToolConvertFiles;
  if (takesRecords && !readRecordID(argument, &recordID)) {
    std::fprintf(stderr, "Error: \"%s\" is not a record ID (a number from 1 to %d)\n", argument, INT_MAX);
    return 0;
  }
  m_client.beginCollectError();
  CInterfacePtr<IOrvanErrorList> errors;
  const int done = call(argument, recordID, &errors);
  const int clean = done && !hasErrors(errors);
  m_client.endCollectError(done, 0, errors);
  if (g_command == kToolCatalog || g_command == kToolUpdate)
    printOutcomes(argument, m_client.lastOutcomes(), stoppedEarly());
  return clean;
}

int CToolCatalog::runShared(const std::vector<tRunArgument>& arguments) {
  if (arguments.size() == 1) return runArgument(arguments.front().path);
  // The path list of the asset collection: a path a line.
  std::string paths;
  for (const tRunArgument& argument : arguments) paths.append(argument.path).append("\n");
  m_client.countOutcomesByName(true);
  m_client.beginCollectError();
  CInterfacePtr<IOrvanErrorList> errors;
  const int done = m_client.catalogAsset(m_set, CXString(), m_catalogID, CXString(paths.c_str()), m_permissions, 0, 0,
                                         CStdSet<int>(), &errors);
  const int clean = done && !hasErrors(errors);
  m_client.endCollectError(done, 0, errors);
  m_client.countOutcomesByName(false);
  const tCatalogingOutcomes& outcomes = m_client.lastOutcomes();
  const bool stopped = stoppedEarly();
  for (const tRunArgument& argument : arguments)
    printOutcomes(argument.path, countsOf(argument, outcomes.byName), stopped);
  return clean;
}

}  // namespace

// A mistyped argument must never work on another record: no blanks, signs
// or trailing text, as the standard conversions would take.
bool readRecordID(const char* text, int* recordID) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno || *end || value < 1 || value > INT_MAX) return false;
  *recordID = int(value);
  return true;
}

int runCatalogCommand(const CListOf<char*>& positional) {
  CToolCatalog catalog;
  // A catalog that cannot be opened leaves every argument alone.
  int allDone = catalog.open();
  if (!catalog.isOpen()) return 0;
  for (u32 i = 0; i < positional.count;) {
    const std::vector<tRunArgument> shared =
        g_command == kToolCatalog ? argumentsOfOneRun(positional, i) : std::vector<tRunArgument>();
    const int done = shared.empty() ? catalog.runArgument(positional.elements[i]) : catalog.runShared(shared);
    if (!done) allDone = 0;
    i += shared.empty() ? 1 : u32(shared.size());
    std::fflush(stdout);
    std::fflush(stderr);
    // Without the server, or once interrupted, nothing more is done: the
    // arguments left say that none of their files were reached.
    if (catalog.stoppedEarly()) {
      allDone = 0;
      if (CCataloger::runsInterrupted()) std::fprintf(stderr, "Interrupted: the run stopped.\n");
      for (; i < positional.count; ++i) printOutcomes(positional.elements[i], tCatalogingCounts(), true);
      break;
    }
  }
  return allDone;
}
