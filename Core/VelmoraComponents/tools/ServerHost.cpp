// The catalog server's host (ServerHost.h).

#include "ServerHost.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "CAppEnv.h"
#include "CCommonPreferences.h"
#include "CInterfacePtr.h"
#include "CPrefs.h"
#include "COrvanCOM.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "IAssetStoreMgr.h"
#include "IConnectionManager.h"
#include "IDBManagerServer.h"
#include "IHTTPService.h"
#include "IOrvanErrorInfo.h"
#include "IServerDatabases.h"
#include "OrvanLib.h"
#include "WebService.h"
#include "comRegistry.h"
#include "ofiClaims.h"
#include "ofiFiles.h"
#include "oslSystemLog.h"
#include "ospAppFolders.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// How often the host asks whether the shut-down is complete.
constexpr unsigned kCompletionPollMs = 100;
// How long the connection manager may take to stop.
constexpr unsigned kTransportStopMs = 5000;
// The request threads of the connection manager and its protocol version.
constexpr unsigned kDispatchThreads = 4;
constexpr unsigned kProtocolVersion = 7;
constexpr tShutdownReason kShutdownBySignal = 1;
// The system log's event that carries a text of its own ("%s").
constexpr int kTextEvent = 284;

// Prints `what` and the thread's current error, which is taken.
int failed(const char* what) {
  CInterfacePtr<IOrvanErrorInfo> info;
  CXString text;
  COrvanCOM* const framework = comGetFramework();
  if (framework && !comFailed(framework->GetErrorInfo(&info)) && info) info->getErrorMessageString(&text, nullptr);
  std::fprintf(stderr, "The server could not %s%s%s\n", what, text.isEmpty() ? "" : ": ", text.getCharBuf());
  std::fflush(stderr);
  return 1;
}

// The parent of the installation's "etc" folder.
std::string installationRoot() {
  std::string etc = ospGetEtcDir();
  const std::string::size_type slash = etc.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : etc.substr(0, slash);
}

CInterfacePtr<IConnectionManager> startTransport() {
  CInterfacePtr<IConnectionManager> manager;
  COrvanCOM* const framework = comGetFramework();
  if (!framework ||
      comFailed(framework->CoCreateInstance(CLSID_CConnectionManager, IID_IConnectionManager,
                                            reinterpret_cast<void**>(&manager))) ||
      comFailed(manager->init(CLSID_CNetworkProtoTCP, 1, 1, kDispatchThreads, kProtocolVersion))) {
    manager = nullptr;
  }
  return manager;
}

// Whether the transport listens for clients: it starts without a port (a
// server serves what it reaches itself), but a server that no client can
// reach must not say that it serves. Otherwise the thread's error says why
// not, in the system log's words.
bool listensForClients(IConnectionManager* transport) {
  CInterfacePtr<IConnectionListening> listening;
  int port = 0;
  return !comFailed(transport->QueryInterface(IID_IConnectionListening, reinterpret_cast<void**>(&listening))) &&
         !comFailed(listening->getListeningPort(&port));
}

// Waits for SIGTERM or SIGINT, which every thread of the process blocks.
void waitForStopSignal(const sigset_t& signals) {
  int received = 0;
  while (sigwait(&signals, &received) != 0) {
  }
}

// The asset-store manager that the root serves with is also a server
// object of its own: other hosts' managers connect to it by its class ID
// for previews rendered here, remote asset accesses and server actions.
int publishAssetStoreMgr(IConnectionManager* transport) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAppEnv> environment;
  return CVelmoraSession::getLocalVelmoraSession(&session) && session &&
         session->getDefaultDefaultAppEnv(&environment) && environment && environment->assetStoreMgr &&
         !comFailed(transport->setServerObject(environment->assetStoreMgr, CLSID_CAssetStoreMgr));
}

// The server's events (catalogs opened, rebuilt after a crash, refused) go
// to a log file of the installation, "VelmoraServer.log" in its logs
// folder: a server often runs where no system log keeps them.
// The logs folder is made private on its first use; a file the log may not
// be written to (a link, a file of another user) is refused, and the
// events go to the system log.
void logEventsToFile() {
  const std::string path = std::string(ospGetLogsDir()) + "/" + kServerHostEventLog;
  const int fd = ofiOpenLogDescriptor(path.c_str(), 0, 1);
  if (fd >= 0 && !oslLogToFileDes(unsigned(fd))) close(fd);
}

// The bounds of the log of events, from the configuration: a flood of one
// event is written as its count, the file is rotated at its size with the
// last ones kept, and paths in the installation are written relative to
// it. Each new file of a rotation is opened as logEventsToFile opens the
// first (ofiOpenLogDescriptor).
void boundEventLog() {
  const std::string path = std::string(ospGetLogsDir()) + "/" + kServerHostEventLog;
  oslSetRepeatLimit(CPrefs::getPredefinedInteger("LogRepeatsPerSecond"));
  oslSetLogFileRotation(path.c_str(), (unsigned long long)CPrefs::getPredefinedInteger("LogFileSizeMB") << 20,
                        CPrefs::getPredefinedInteger("LogFilesKept"));
  oslSetLogPathBase(installationRoot().c_str());
}

// The limit of open descriptors bounds the connections the server can
// hold: the base library raised the soft limit to the hard one at start,
// and both are logged, with the soft limit found at start.
void logOpenFileLimits() {
  unsigned long long atStart = 0, soft = 0, hard = 0;
  ofiGetOpenFileLimits(&atStart, &soft, &hard);
  const auto text = [](unsigned long long limit) {
    return limit == (unsigned long long)(RLIM_INFINITY) ? std::string("unlimited") : std::to_string(limit);
  };
  CXString line(("Open descriptors: soft limit " + text(soft) + " (" + text(atStart) + " at start), hard limit " +
                 text(hard))
                    .c_str());
  oslReportEvent(koslInfo, kTextEvent, &line, nullptr);
}

// Whether another server of the installation runs (it holds the claim on
// the catalog list): this one then stops before it starts anything. The
// claim is taken back at once; the root takes it for good at its start.
bool anotherServerRuns() {
  const CXString path((std::string(ospGetConfDir()) + "/" + kdbmCatalogListClaimFile).c_str());
  int claim = -1, heldElsewhere = 0;
  const int claimed = ofiClaimFile(path, &claim, &heldElsewhere);
  ofiReleaseClaim(claim);
  return !claimed && heldElsewhere;
}

// The web service of lib/ServerModules, when the installation has it,
// serving the port's HTTPS requests from now on: null without it, which
// the log says.
CInterfacePtr<IHTTPServices> startWebService(IConnectionManager* transport) {
  CInterfacePtr<IHTTPService> service;
  CInterfacePtr<IHTTPServices> port;
  {
    CuerSilentScope noWebServiceIsNoError;
    comGetFramework()->CoCreateInstance(CLSID_CWebService, IID_IHTTPService, reinterpret_cast<void**>(&service));
  }
  if (!service || comFailed(transport->QueryInterface(IID_IHTTPServices, reinterpret_cast<void**>(&port))) ||
      comFailed(port->setHTTPService(service))) {
    CXString line("The web service is not installed: the port serves no web page");
    oslReportEvent(koslWarning, kTextEvent, &line, nullptr);
    return CInterfacePtr<IHTTPServices>();
  }
  return port;
}

// The web service's sessions log out while the transport still runs.
void stopWebService(IHTTPServices* port) {
  if (port) port->setHTTPService(nullptr);
}

void shutDown(IDBManagerServer* root) {
  root->shutdown(kShutdownDelayed, kShutdownBySignal);
  int done = 0;
  while (comFailed(root->shutdownComplete(&done)) || !done) usleep(kCompletionPollMs * 1000);
}

}  // namespace

int runServerHost() {
  if (chdir(installationRoot().c_str()) != 0) {
    std::fprintf(stderr, "The server could not enter its installation folder %s\n", installationRoot().c_str());
    return 1;
  }
  logEventsToFile();
  logOpenFileLimits();
  if (anotherServerRuns()) {
    std::fprintf(stderr,
                 "The server could not start up: the catalog list %s/%s is in use by another running server of this "
                 "installation; stop that server first.\n",
                 ospGetConfDir(), "databases.xml");
    return 1;
  }
  // Blocked before any thread starts, so that the signals reach only the
  // wait below.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // The configuration file gives the port, which the transport reads.
  CCommonPreferences::load();
  boundEventLog();
  CInterfacePtr<IConnectionManager> transport = startTransport();
  if (!transport) return failed("start its network transport");
  if (!listensForClients(transport)) {
    const int status = failed("listen for clients");
    transport->shutDown(kTransportStopMs);
    return status;
  }
  int status = 0;
  CInterfacePtr<IDBManagerServer> root;
  if (!CVelmora::initModuleFromServer(transport)) {
    status = failed("start the class library");
  } else if (comFailed(comGetFramework()->CoCreateInstance(CLSID_CDBManagerServer, IID_IDBManagerServer,
                                                           reinterpret_cast<void**>(&root)))) {
    status = failed("create its root object");
  } else if (comFailed(root->initialize())) {
    status = failed("initialize");
  } else if (!publishAssetStoreMgr(transport)) {
    status = failed("publish its asset-store manager");
  } else if (comFailed(root->startup())) {
    status = failed("start up");
  } else if (comFailed(transport->setServerObject(root, CLSID_CDBManagerServer))) {
    // Published once every catalog is open: a client that logs in earlier
    // would see a list that lacks the catalogs still being opened (a
    // catalog that a crash left damaged is rebuilt first).
    status = failed("publish its root object");
  } else {
    const CInterfacePtr<IHTTPServices> web = startWebService(transport);
    std::printf("%s\n", kServerHostServing);
    std::fflush(stdout);
    waitForStopSignal(signals);
    stopWebService(web);
    shutDown(root);
  }
  root = nullptr;
  // The class library's stop leaves the worker pool to the host: its
  // workers end here, while the library and the transport still run.
  CVelmora::g_catalogerManager.close();
  transport->shutDown(kTransportStopMs);
  CVelmora::exitModuleFromServer();
  return status;
}

int serverHostMain(int argc, char** argv) {
  if (argc < 1 || !argv[0]) return 1;
  tProductInfo product = {};
  std::strncpy(product.productName, "VelmoraServer", sizeof product.productName - 1);
  product.productKind = kupdKindTarnisServer;
  product.isServer = 1;
  product.isServerSide = 1;
  product.isMultiThreaded = 1;
  updSetInfo(&product);
  if (!OrvanLib_init(argv[0])) return failed("start its base library");
  int status = 1;
  if (comInit() > 0) {
    comregRegisterModules();
    status = runServerHost();
  } else {
    failed("start its component framework");
  }
  comExit();
  OrvanLib_exit();
  return status;
}
