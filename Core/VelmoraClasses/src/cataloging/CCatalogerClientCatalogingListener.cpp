// The worker's cataloging listener: each event goes to the parent as one
// progress frame, or, without a channel, is printed as the tool's line.

#include <cstdio>
#include <string>

#include "CCatalogerClient.h"
#include "CCthLockGuard.h"
#include "ommMemory.h"
#include "upkPack.h"

namespace {

constexpr unsigned kLineLimit = 512;

// The tool's line of an event; empty for the start and the end.
std::string lineOf(const tCatalogingProgress& progress) {
  const std::string name = progress.name.getUTF8String();
  char line[kLineLimit];
  switch (progress.event) {
    case 2:
      snprintf(line, sizeof line, "#\t%d", progress.total);
      break;
    case 3:
      snprintf(line, sizeof line, "A\t%s\t%d", name.c_str(), progress.recordID);
      break;
    case 4:
      snprintf(line, sizeof line, "U\t%s\t%d", name.c_str(), progress.recordID);
      break;
    case 5:
      snprintf(line, sizeof line, "I\t%s", name.c_str());
      break;
    case 6:
      snprintf(line, sizeof line, "E\t%s\t%s", name.c_str(), progress.message.getUTF8String().c_str());
      break;
    default:
      return std::string();
  }
  return line;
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
                                                     const CXString& name) {
  fireCatalogingListenerMessage(5, &name, nullptr, &processed, nullptr, nullptr, nullptr);
  return 1;
}

int CCatalogerClientCatalogingListener::assetFailed(const long long&, const _GUID&, unsigned processed,
                                                    const CXString& name, const CXString& message) {
  fireCatalogingListenerMessage(6, &name, nullptr, &processed, nullptr, nullptr, &message);
  return 1;
}

namespace {

void countIn(tCatalogingCounts* counts, int method) {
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
      break;
  }
}

}  // namespace

void CCatalogerClientCatalogingListener::count(int method, const CXString* name) {
  if (!m_outcomes) return;
  const CCthLockGuard<CCthSimpleLock> guard(m_countLock);
  countIn(m_outcomes, method);
  if (method == 6 && name) m_outcomes->failedFiles.add(*name);
  if (!m_outcomes->byNameWanted || !name || method < 3 || method > 6) return;
  try {
    countIn(&m_outcomes->byName[name->getUTF8String()], method);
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
