// One backup job (BackupJob.h).

#include "options/BackupJob.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "CAssetAccessCollections.h"
#include "CBackupJobConfiguration.h"
#include "CBackupJobStatistics.h"
#include "COrvanCOM.h"
#include "CStdMap.h"
#include "CStringUtils.h"
#include "CVelmoraSession.h"
#include "CZipFileInputAssetAccess.h"
#include "IDatabase.h"
#include "IFileRef.h"
#include "IOptionsMgr.h"
#include "IOptionsMgrServer.h"
#include "IOrvanErrorInfo.h"
#include "ModuleIdentity.h"
#include "common/ComponentCalls.h"
#include "ofiFiles.h"
#include "oiuTime.h"
#include "options/BackupSchedule.h"
#include "options/OptionsFolders.h"
#include "options/ZipPacking.h"
#include "oslSystemLog.h"
#include "ospAppFolders.h"
#include "osuSystem.h"
#include "serverroot/DBManagerServer.h"

extern char** environ;

namespace {

constexpr int kBackupSucceededEvent = 289;
constexpr int kBackupFailedEvent = 290;
constexpr unsigned kSucceededResource = 117;
constexpr unsigned kFailedResource = 118;
constexpr unsigned kCatalogResource = 122;
constexpr unsigned kConfigurationResource = 123;
constexpr char kPreBackupScript[] = "PreBackup.sh";
constexpr char kPostBackupScript[] = "PostBackup.sh";

CXString resourceText(unsigned id) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), id, getModuleDefaultLanguage());
  return text;
}

// The thread's current error as text; "?" without one.
CXString currentErrorText() {
  CInterfacePtr<IOrvanErrorInfo> info;
  CXString text;
  COrvanCOM* const framework = comGetFramework();
  if (!framework || comFailed(framework->GetErrorInfo(&info)) || !info ||
      comFailed(info->getErrorMessageString(&text, nullptr)) || text.isEmpty()) {
    return CXString("?");
  }
  return text;
}

// Starts `script` from the executable search path with the two arguments,
// without a shell, and waits for it; its outcome does not matter.
void runSiteScript(const char* script, const CXString& catalogName, const CXString& backupPath) {
  std::string name = catalogName.getUTF8String();
  std::string path = backupPath.getUTF8String();
  std::string program = script;
  char* const argv[] = {program.data(), name.data(), path.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, script, nullptr, nullptr, argv, environ) != 0) return;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

bool fileExists(const CXString& path) { return access(path.getUTF8String().c_str(), F_OK) == 0; }

int removeFile(const CXString& path) {
  if (std::remove(path.getUTF8String().c_str()) == 0 || errno == ENOENT) return 1;
  CXString parameter(path);
  return uerNoErrorParam(kofiErrPermission, &parameter);
}

int renameFile(const CXString& from, const CXString& to, const CXString& reported) {
  if (std::rename(from.getUTF8String().c_str(), to.getUTF8String().c_str()) == 0) return 1;
  CXString parameter(reported);
  return uerNoErrorParam(kofiErrPermission, &parameter);
}

CXString randomSuffixed(const CXString& path) { return path + CXString(std::to_string(osuRandom()).c_str()); }

// Backs `catalog` up to `backupPath`, keeping the earlier backup of that
// name aside until the new one is complete.
int backUpReplacing(IDatabase* catalog, const CXString& backupPath) {
  const CXString asidePath = randomSuffixed(backupPath);
  if (fileExists(backupPath) && !(removeFile(asidePath) && renameFile(backupPath, asidePath, asidePath))) return 0;
  const bool hadEarlier = fileExists(asidePath);
  if (!succeeded(catalog->backup(backupPath, nullptr))) {
    {
      const CuerSilentScope silent;
      removeFile(backupPath);
      if (hadEarlier) renameFile(asidePath, backupPath, backupPath);
    }
    return 0;
  }
  if (!hadEarlier || std::remove(asidePath.getUTF8String().c_str()) == 0) return 1;
  {
    const CuerSilentScope silent;
    removeFile(backupPath);
    renameFile(asidePath, backupPath, backupPath);
  }
  CXString parameter(backupPath);
  return uerNoErrorParam(kofiErrPermission, &parameter);
}

// The catalog of `catalogID`, when it may be backed up, with its file name
// and the folder of its file (empty without one).
int catalogToBackUp(CDBManagerServer* root, int catalogID, const CXString& name, IDatabase** catalog,
                    CXString* fileName, CXString* fileFolder) {
  int accessible = 0;
  int canBackup = 0;
  if (!root->getDatabase(catalogID, catalog) || !succeeded((*catalog)->isAccessible(&accessible))) return 0;
  if (accessible && !succeeded((*catalog)->canBackup(&canBackup))) return 0;
  if (!accessible || !canBackup) return uerNoError(kgdbErrCannotBackUp);
  CInterfacePtr<IFileRef> file;
  CInterfacePtr<IFileRef> folder;
  int isFile = 0;
  if (!succeeded((*catalog)->getFilePath(&file, &isFile))) return 0;
  *fileName = name;
  *fileFolder = CXString();
  if (!isFile || !file) return 1;
  return succeeded(file->getFileName(fileName)) && succeeded(file->getDirectory(&folder)) &&
         succeeded(folder->getNativePath(fileFolder));
}

// The configuration folder's own files, named by their names alone.
int addTopLevelFiles(const CXString& folder, IAssetAccessCollection2* inputs) {
  tOfiParser parser;
  if (!ofiOpenParser(folder, &parser)) return 0;
  int walked = 1;
  CXString name;
  int found = 0;
  while (walked && (walked = ofiGetNextParserEntry(&parser, &name, &found)) && found) {
    CXString path;
    unsigned attributes[2] = {0, 0};
    CInterfacePtr<IAssetAccess> input;
    walked = ofiAppendFileOrFolder(folder, name, &path) && ofiGetFileAttributes(path, attributes) &&
             (attributes[0] == 2 ||
              (CZipFileInputAssetAccess::newObject(path, folder, &input) && succeeded(inputs->append(input))));
  }
  ofiCloseParser(&parser);
  return walked;
}

int backUpOptionsStore(const CXString& destinationFolder, const CXString& zipName) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IOptionsMgr> store;
  CInterfacePtr<IOptionsMgrServer> server;
  CInterfacePtr<IFileRef> destination;
  return CVelmoraSession::getLocalVelmoraSession(&session) && session && session->getIOptionsMgr(&store) &&
         (interfaceOf(store, IID_IOptionsMgrServer, &server) || uerNoError(kgdbErrNoInterface)) &&
         folderRef(destinationFolder.getUTF8String(), &destination) && succeeded(server->backup(destination, zipName));
}

}  // namespace

CXString backupPathOf(const CXString& folder, const CXString& fileName, bool appendTime) {
  const std::string name = fileName.getUTF8String();
  const std::string::size_type dot = name.rfind('.');
  CXString base = folder + CXString("/") + CXString(name.substr(0, dot).c_str());
  CXString suffix(".bak");
  if (dot != std::string::npos) suffix += CXString(name.substr(dot).c_str());
  if (appendTime) appendCurrentDateAndTime(&base);
  return base + suffix;
}

void appendCurrentDateAndTime(CXString* text) {
  struct tm local {};
  oiuTimeToTM(oiuCurrentTime(), &local);
  // Room for any int in each field, as the compiler cannot bound them.
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "_%4.4d-%2.2d-%2.2d_%2.2d-%2.2d-%2.2d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  *text += CXString(stamp);
}

void reportResult(int success, const CXString* catalogName, CXString* report) {
  CXString line;
  {
    const CuerSilentScope silent;
    CStringUtils::formatDateTime(nullptr, oiuCurrentTime(), &line);
  }
  line += CXString(": ");
  CXString subject;
  if (catalogName) {
    subject = resourceText(kCatalogResource) + CXString(" \"") + *catalogName + CXString("\"");
    line += *catalogName;
  } else {
    subject = resourceText(kConfigurationResource);
    line += subject;
  }
  line += CXString(": ") + resourceText(success ? kSucceededResource : kFailedResource);
  if (success) {
    oslReportEvent(koslInfo, kBackupSucceededEvent, &subject, nullptr);
  } else {
    CXString error = currentErrorText();
    line += CXString(", ") + error;
    oslReportEvent(koslError, kBackupFailedEvent, &subject, &error);
  }
  // A line feed of its own: the text of "\n" is a carriage return.
  static const unsigned short kLineFeed = '\n';
  if (!report->isEmpty()) report->append(&kLineFeed, 1);
  *report += line;
}

int CBackupJob::initialize(CBackupJobSet* set) {
  m_set = set;
  return 1;
}

int CBackupJob::getStatistics(CBackupJobStatistics** statistics) {
  return (m_set || uerNoError(kgdbErrNotBound)) && m_set->getStatistics(statistics);
}

int CBackupJob::calculateNextRunTime(unsigned now, unsigned* next) {
  CXString name;
  CInterfacePtr<CBackupJobConfiguration> configuration;
  CInterfacePtr<CBackupJobStatistics> statistics;
  tBackupSchedule schedule;
  unsigned stored = 0;
  if (!m_set || !m_set->getSetName(&name) || !m_set->getConfiguration(&configuration) ||
      !m_set->getStatistics(&statistics) || !statistics->getStartDay(&schedule.startDay) ||
      !configuration->getDaysOfWeek(&schedule.daysOfWeek) ||
      !configuration->getWeeksRecurring(&schedule.weeksRecurring) ||
      !configuration->getStartTimeOfDay(&schedule.startTimeOfDay) || !calculateScheduledRunTime(schedule, now, next) ||
      !statistics->getNextStartTimeUTC(&stored)) {
    return 0;
  }
  return stored == *next || (statistics->setNextStartTimeUTC(*next) && statistics->save());
}

int CBackupJob::execute(CXString* report) {
  *report = CXString();
  CInterfacePtr<CBackupJobConfiguration> configuration;
  CXString destination;
  int appendTime = 0;
  CBackupJobConfiguration::tSubject subject = CBackupJobConfiguration::kSubjectAllCatalogs;
  if (!m_set || !m_set->getConfiguration(&configuration) || !configuration->getDestinationFolder(&destination) ||
      !configuration->getAppendBackupTimeToFilename(&appendTime) || !configuration->getSubject(&subject)) {
    return 0;
  }
  switch (subject) {
    case CBackupJobConfiguration::kSubjectAllCatalogs:
      return backupCatalogs(nullptr, destination, appendTime, report);
    case CBackupJobConfiguration::kSubjectListedCatalogs: {
      CStdSet<CXString> names;
      return configuration->getCatalogList(&names) && backupCatalogs(&names, destination, appendTime, report);
    }
    case CBackupJobConfiguration::kSubjectConfiguration:
      return backupConfiguration(destination, appendTime, report);
    default:
      return 1;
  }
}

int CBackupJob::backupCatalogs(const CStdSet<CXString>* names, const CXString& destinationFolder, int appendTime,
                               CXString* report) {
  *report = CXString();
  CDBManagerServer* const root = CDBManagerServer::getInstance();
  CStdMap<int, CXString> catalogs;
  if (!root || !root->getDatabases(&catalogs)) return root ? 0 : uerNoError(kgdbErrNoCatalogObject);
  CXString destination = destinationFolder;
  int all = 1;
  CStdMap<int, CXString>::CIterator it;
  catalogs.iterator(&it);
  int catalogID = -1;
  CXString name;
  while (it.next(&catalogID, &name)) {
    if (names && !names->contains(name)) continue;
    CInterfacePtr<IDatabase> catalog;
    CXString fileName;
    CXString fileFolder;
    int done = catalogToBackUp(root, catalogID, name, &catalog, &fileName, &fileFolder);
    if (done) {
      // Without a destination the first catalog file's folder serves the
      // whole run.
      if (destination.isEmpty()) destination = fileFolder;
      const CXString backupPath = backupPathOf(destination, fileName, appendTime != 0);
      runSiteScript(kPreBackupScript, name, backupPath);
      done = backUpReplacing(catalog, backupPath);
      runSiteScript(kPostBackupScript, name, backupPath);
    }
    reportResult(done, &name, report);
    all &= done;
  }
  return all;
}

int CBackupJob::backupConfiguration(const CXString& destinationFolder, int appendTime, CXString* report) {
  CXString zipName("conf");
  if (appendTime) appendCurrentDateAndTime(&zipName);
  zipName += CXString(".zip");
  // Built under a name of its own, so that the last complete archive stays
  // until this one is complete too.
  const CXString building = randomSuffixed(CXString(".") + zipName);
  CXString buildingPath;
  CXString finalPath;
  ofiAppendFileOrFolder(destinationFolder, building, &buildingPath);
  ofiAppendFileOrFolder(destinationFolder, zipName, &finalPath);
  CXString confFolder;
  CInterfacePtr<IAssetAccessCollection2> inputs;
  int done = removeFile(buildingPath) && backUpOptionsStore(destinationFolder, building) &&
             ofiGetFullPath(CXString(ospGetConfDir()), &confFolder) && CAssetCollection2::newObject(&inputs) &&
             addTopLevelFiles(confFolder, inputs) && packWithZipPacker(inputs, destinationFolder, building) &&
             renameFile(buildingPath, finalPath, finalPath);
  if (!done) {
    const CuerSilentScope silent;
    removeFile(buildingPath);
  }
  reportResult(done, nullptr, report);
  return done;
}
