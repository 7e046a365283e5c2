// The worker's cataloging listener: each event goes to the parent as one
// progress frame, or, without a channel, is printed as the tool's line.

#include <algorithm>
#include <cstdio>
#include <string>

#include "CCatalogerClient.h"
#include "CCthLockGuard.h"
#include "ommMemory.h"
#include "upkPack.h"

namespace {

// "<tag>\t<name>" and, when it is not empty, "\t<last>": whole, however
// long the name or the message.
std::string lineOf(char tag, const std::string& name, const std::string& last) {
  std::string line(1, tag);
  line.append("\t").append(name);
  if (!last.empty()) line.append("\t").append(last);
  return line;
}

// A "W" line for each problem of a file, the problems a line each (a
// line ends with CR or LF).
std::string warningLines(const std::string& name, const std::string& problems) {
  std::string lines;
  size_t start = 0;
  while (start <= problems.size()) {
    const size_t end = std::min(problems.find_first_of("\r\n", start), problems.size());
    if (end > start) {
      if (!lines.empty()) lines += '\n';
      lines += lineOf('W', name, problems.substr(start, end - start));
    }
    start = end + 1;
  }
  return lines;
}

// The tool's line of an event; empty for the start and the end.
std::string lineOf(const tCatalogingProgress& progress) {
  const std::string name = progress.name.getUTF8String();
  switch (progress.event) {
    case 2:
      return "#\t" + std::to_string(progress.total);
    case 3:
      return lineOf('A', name, std::to_string(progress.recordID));
    case 4:
      return lineOf('U', name, std::to_string(progress.recordID));
    case 5:
      return lineOf('I', name, progress.message.getUTF8String());
    case 6:
      return lineOf('E', name, progress.message.getUTF8String());
    case 7:
      return warningLines(name, progress.message.getUTF8String());
    default:
      return std::string();
  }
}

}  // namespace

int CCatalogerClientCatalogingListener::catalogingStarted(const long long&, const _GUID&, tCatalogingPurpose) {
  fireCatalogingListenerMessage(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  return 1;
}

int CCatalogerClientCatalogingListener::catalogingFinished(const long long&, const _GUID&, int32 canceled) {
  const int value = canceled;
  fireCatalogingListenerMessage(1, nullptr, nullptr, nullptr, nullptr, &value, nullptr);
  return 1;
}

int CCatalogerClientCatalogingListener::countingAssets(const long long&, const _GUID&, unsigned total) {
  fireCatalogingListenerMessage(2, nullptr, nullptr, nullptr, &total, nullptr, nullptr);
  return 1;
}

int CCatalogerClientCatalogingListener::assetAdded(const long long&, const _GUID&, unsigned processed,
                                                   const CXString& name, int32 recordID) {
  const int id = recordID;
  fireCatalogingListenerMessage(3, &name, &id, &processed, nullptr, nullptr, nullptr);
  return 1;
}

int CCatalogerClientCatalogingListener::assetUpdated(const long long&, const _GUID&, unsigned processed,
                                                     const CXString& name, int32 recordID) {
  const int id = recordID;
  fireCatalogingListenerMessage(4, &name, &id, &processed, nullptr, nullptr, nullptr);
  return 1;
}

int CCatalogerClientCatalogingListener::assetIgnored(const long long&, const _GUID&, unsigned processed,
                                                     const CXString& name, const CXString& reason) {
  fireCatalogingListenerMessage(5, &name, nullptr, &processed, nullptr, nullptr, &reason);
  return 1;
}

int CCatalogerClientCatalogingListener::assetFailed(const long long&, const _GUID&, unsigned processed,
                                                    const CXString& name, const CXString& message) {
  fireCatalogingListenerMessage(6, &name, nullptr, &processed, nullptr, nullptr, &message);
  return 1;
}

int CCatalogerClientCatalogingListener::assetWarned(const long long&, const _GUID&, unsigned processed,
                                                    const CXString& name, const CXString& problems) {
  fireCatalogingListenerMessage(7, &name, nullptr, &processed, nullptr, nullptr, &problems);
  return 1;
}

namespace {

// An event's name holds a "/" when its asset lies in a container.
void countIn(tCatalogingCounts* counts, int method, bool ofFile) {
  switch (method) {
    case 3:
      ++counts->added;
      break;
    case 4:
      ++counts->updated;
      break;
    case 5:
      ++counts->ignored;
      break;
    case 6:
      ++counts->failed;
      break;
    default:
      return;
  }
  if (ofFile) ++counts->files;
}

}  // namespace

void CCatalogerClientCatalogingListener::count(int method, const CXString* name) {
  if (!m_outcomes) return;
  const CCthLockGuard<CCthSimpleLock> guard(m_countLock);
  const bool ofFile = !name || name->indexOf('/') < 0;
  countIn(m_outcomes, method, ofFile);
  if (method == 6 && name) m_outcomes->failedFiles.add(*name);
  if (!m_outcomes->byNameWanted || !name || method < 3 || method > 6) return;
  try {
    countIn(&m_outcomes->byName[name->getUTF8String()], method, ofFile);
  } catch (...) {
    // A name that cannot be counted leaves its file's own line at zero;
    // the run's totals and lines stay whole.
  }
}

void CCatalogerClientCatalogingListener::fireCatalogingListenerMessage(int method, const CXString* name,
                                                                       const int* recordID, const unsigned* processed,
                                                                       const unsigned* total, const int* canceled,
                                                                       const CXString* message) {
  tCatalogingProgress progress;
  progress.event = method;
  if (recordID) progress.recordID = *recordID;
  if (processed) progress.processed = int(*processed);
  if (total) progress.total = int(*total);
  if (name) progress.name = *name;
  if (canceled) progress.canceled = *canceled;
  if (message) progress.message = *message;
  count(method, name);
  if (!m_channel) {
    // A failed file's line is an error: it goes where the errors go. Each
    // line is flushed, so that a caller reading both streams sees every
    // file as it is done.
    const std::string line = lineOf(progress);
    FILE* const to = progress.event == 6 ? stderr : stdout;
    if (!line.empty()) fprintf(to, "%s\n", line.c_str());
    fflush(to);
    return;
  }
  unsigned char** pack = nullptr;
  if (!CCatalogerChannel::buildProgressPack(progress, &pack)) return;
  {
    const CommHdlLock locked(pack);
    m_channel->sendCmd(kProgressing, ommGetHdlSize(pack), *pack, 0);
  }
  upkDispose(pack);
}
