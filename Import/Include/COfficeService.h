// COfficeService: the office suite (LibreOffice) run headless as a service
// of the plug-ins that need documents laid out as their application lays
// them out: the presentation plug-in's application wrapper and the RTF
// filter's page picture.
//
// An instance is the resource program officeworker (python3-uno, in
// lib/OfficeService) with the suite it starts and talks to over the
// suite's UNO bridge; the worker is this process's child in a process
// group of its own, the suite in another group that the worker names when
// it is ready. Instances start on first use, each with a user profile
// folder of its own under var/office of the application folder (one per
// instance, named for the process, removed when the instance goes), made
// from the installation's template in var/office-template when the first
// suite that ended itself has left one there. Calls are
// serialised per instance; at most `instances` run side by side, further
// callers wait for a free one. Every call is bounded in time: an instance
// that overruns the bound, dies or breaks its bridge is killed with both
// its groups, the call fails with a message saying so, and the next call
// starts a fresh instance. The service ends every instance when it is
// destroyed (at the end of the process or when the plug-in is unloaded)
// or stopped: the suite is asked to end as it ends itself, and killed with
// its worker when that takes more than a few seconds. A worker whose
// caller is gone ends its suite the same way, so no suite process outlives
// the process that started it. A killed suite's sockets in the temporary
// folder (OSL_PIPE_*) are removed with its profile folder; its temporary
// files are kept in that folder.
//
// When the suite, its Python bridge or the worker is missing the service
// is unavailable: every call fails with a message that names the packages
// to install, and the start is not tried again in this process.
//
// Requests and replies are lists of UTF-8 texts (officeworker.py lists
// the requests). On the wire a message is its count of fields on a line,
// then each field as its byte length on a line and its bytes. Paths in
// requests are absolute POSIX paths.

#ifndef C_OFFICE_SERVICE_H
#define C_OFFICE_SERVICE_H

#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The settings, from the environment on first use of the shared service.
struct tOfficeServiceSettings {
  // VELMORA_OFFICE_SERVICE=off turns the service off: every call fails.
  bool enabled = true;
  // VELMORA_OFFICE_TIME_LIMIT: seconds a call may take (not the start).
  double timeLimitSeconds = 30;
  // VELMORA_OFFICE_INSTANCES: instances that may run side by side (1-16).
  unsigned instances = 2;
  // VELMORA_OFFICE_WORKER: the worker program; lib/OfficeService of the
  // application folder when empty.
  std::string worker;
  // VELMORA_OFFICE_PROGRAM: the suite's program, found on PATH.
  std::string office = "soffice";
  // The folder of the instances' profile folders; var/office of the
  // application folder when empty. The template lies beside it, named
  // with "-template" appended.
  std::string profileRoot;

  // The defaults with the environment's values over them.
  static tOfficeServiceSettings fromEnvironment();
};

class COfficeService {
 public:
  explicit COfficeService(tOfficeServiceSettings settings);
  COfficeService(const COfficeService&) = delete;
  COfficeService& operator=(const COfficeService&) = delete;
  // Ends every instance and waits for them.
  ~COfficeService();

  // The service of this module, made on first use with the environment's
  // settings.
  static COfficeService& shared();

  // Runs `request` on a free instance, starting one when needed. True with
  // the reply's fields after its "ok" in *reply; false with a message in
  // *error (the worker's own, a missing package, a time bound overrun, an
  // instance that died). The message is also kept as this thread's
  // lastError.
  bool call(const std::vector<std::string>& request, std::vector<std::string>* reply, std::string* error = nullptr);

  // The message of this thread's last failed call since clearLastError,
  // empty when none failed: a caller that makes several calls for one file
  // clears it first and reports it after them.
  static const std::string& lastError();
  static void clearLastError();

  // The suite's version text, starting an instance when none runs; empty
  // when the service is unavailable.
  std::string version();

  // Whether calls can be served, as far as is known without starting an
  // instance: the service is on, no start has found a package missing, and
  // Python, the worker and the suite's program are there. Starts nothing, so
  // that a caller which may need no suite (a file that turns out not to be
  // a presentation) does not wait for one. False with the message a call
  // would fail with as this thread's lastError; a missing part is then not
  // looked for again in this process, as after a failed start.
  bool available();

  // Ends every instance (see above) and waits for them; the next call
  // starts a fresh one.
  void stop();

  // The process groups of the running instances' suites.
  std::vector<pid_t> officeGroups();

  // The settings in force; setting them stops every instance first.
  tOfficeServiceSettings settings();
  void setSettings(const tOfficeServiceSettings& settings);

 private:
  class CInstance;

  // A free instance, marked busy, started when it was not running, and the
  // time bound of its call; null with *error set when the service is off
  // or unavailable or the instance cannot start.
  CInstance* acquire(std::string* error, double* seconds);
  void release(CInstance* instance);

  tOfficeServiceSettings m_settings;
  std::mutex m_mutex;
  std::condition_variable m_freed;
  std::vector<std::unique_ptr<CInstance>> m_instances;
  // Why the service cannot start in this process, once it failed to.
  std::string m_unavailable;
  // Instances started, for the clean-up of left profiles on the first.
  unsigned m_starts = 0;
};

#endif  // C_OFFICE_SERVICE_H
