// The storing thread's batch of saves (SaveBatch.h): the engine database
// behind a catalog opened in this process defers the thread's commits;
// the reports wait for the commit.

#include "cataloging/SaveBatch.h"

#include <algorithm>

#include "CCatalog.h"
#include "IDatabaseClient.h"
#include "IGetBaseObject.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

// The engine database's settings behind an in-process catalog; none for a
// served one, whose client has no engine object.
CInterfacePtr<IVleDBSettings> engineSettingsOf(CCatalog* catalog) {
  CuerSilentScope silent;
  CInterfacePtr<IDatabaseClient> client;
  CInterfacePtr<IGetBaseObject> local;
  CInterfacePtr<IUnknown> engine;
  CInterfacePtr<IVleDBSettings> settings;
  if (!catalog || !catalog->checkConsistency(nullptr, &client) ||
      !succeeded(client->QueryInterface(IID_IGetBaseObject, reinterpret_cast<void**>(&local))) ||
      !succeeded(local->getSingleObject(&engine)) || !engine ||
      !succeeded(engine->QueryInterface(IID_IVleDBSettings, reinterpret_cast<void**>(&settings)))) {
    return {};
  }
  return settings;
}

}  // namespace

CSaveBatch::~CSaveBatch() { end(); }

void CSaveBatch::join(CCatalog* catalog) {
  CInterfacePtr<IVleDBSettings> settings = engineSettingsOf(catalog);
  if (!settings || std::find(m_catalogs.begin(), m_catalogs.end(), settings) != m_catalogs.end()) return;
  CuerSilentScope silent;
  if (succeeded(settings->deferCommitsOfThread(1))) m_catalogs.push_back(settings);
}

void CSaveBatch::keepReport(std::function<int()> report) { m_reports.push_back(std::move(report)); }

int CSaveBatch::end() {
  if (m_catalogs.empty() && m_reports.empty()) return 1;
  int all = 1;
  // A commit that fails is reported in the system log by the engine; the
  // thread's error stays the caller's.
  // The commits and reports neither take the error of the save that ended
  // the batch early nor leave one of theirs in its place.
  const CuerPendingErrorScope aside;
  CuerSilentScope silent;
  for (const CInterfacePtr<IVleDBSettings>& settings : m_catalogs) {
    if (!succeeded(settings->deferCommitsOfThread(0))) all = 0;
  }
  m_catalogs.clear();
  std::vector<std::function<int()>> reports;
  reports.swap(m_reports);
  for (const std::function<int()>& report : reports) {
    if (!report()) all = 0;
  }
  return all;
}
