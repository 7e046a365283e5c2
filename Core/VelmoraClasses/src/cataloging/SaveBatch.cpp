// The storing thread's batch of saves (SaveBatch.h): the engine database
// behind a catalog opened in this process defers the thread's commits;
// the new records of a served catalog go to its table together at the
// end; the reports wait for the commit.

#include "cataloging/SaveBatch.h"

#include <algorithm>
#include <map>
#include <utility>

#include "CCatalog.h"
#include "CCthThread.h"
#include "CWakeUpCount.h"
#include "COrvanCOM.h"
#include "CStdVector.h"
#include "IDatabaseClient.h"
#include "IGetBaseObject.h"
#include "items/ReverseLinkBatch.h"
#include "session/ClassLibraryErrors.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

// The records added with a kin that the batch remembers, the latest ones:
// a bound for the assets they hold on to. Kin beyond it are found by their
// guards and searched, as any record is.
constexpr size_t kMostAddedKin = 256;

// Whether `own` is known to be another asset than `other`.
bool holdsOtherAsset(IAssetAccess* own, IAssetAccess* other) {
  CuerSilentScope silent;
  int same = 1;
  return own && other && !comFailed(own->isSameAsset(other, &same)) && !same;
}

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

// The thread of a request sent ahead: it sends the adds it holds, which
// nobody else touches until it has ended, lists the records added into
// their collections, and then signals the answer: the saving thread takes
// the next records meanwhile instead of waiting for the listing's round
// trip.
class CSaveBatch::CAheadSend : public CCthThread {
 public:
  CAheadSend(std::vector<tKept> kept, CWakeUpCount* answered)
      : CCthThread("SaveBatchSend"), m_kept(std::move(kept)), m_answered(answered) {}
  ~CAheadSend() override { join(kcthWaitForever); }

  void run() override {
    storeAll(&m_kept);
    m_done = true;
    if (m_answered) m_answered->signal();
  }
  bool answered() const { return m_done; }
  // The adds with their outcomes, once the thread has ended.
  std::vector<tKept> takeAnswered() {
    join(kcthWaitForever);
    return std::move(m_kept);
  }

 private:
  std::vector<tKept> m_kept;
  CWakeUpCount* const m_answered;
  std::atomic<bool> m_done{false};
};

CSaveBatch::CSaveBatch() = default;

CSaveBatch::~CSaveBatch() {
  end();
  saveContainerLists();
}

void CSaveBatch::join(CCatalog* catalog) {
  CInterfacePtr<IVleDBSettings> settings = engineSettingsOf(catalog);
  if (!settings || std::find(m_catalogs.begin(), m_catalogs.end(), settings) != m_catalogs.end()) return;
  CuerSilentScope silent;
  if (succeeded(settings->deferCommitsOfThread(1))) m_catalogs.push_back(settings);
}

void CSaveBatch::keepReport(std::function<int()> report) {
  tKept kept;
  kept.report = std::move(report);
  m_kept.push_back(std::move(kept));
}

void CSaveBatch::keepAdd(ITableAddBatch* table, tTableAdd add, CItemCollection* collection, tFinishAdd finish,
                         tKin kin) {
  tKept kept;
  kept.table = table;
  kept.add = std::move(add);
  kept.collection = collection;
  kept.finish = std::move(finish);
  if (kin.asset && !kin.key.isEmpty()) {
    kept.kinKey = kin.key.getUTF8String();
    kept.kin = std::move(kin);
  }
  m_kept.push_back(std::move(kept));
}

// The places counted here are those that sendAdds gives each table's adds.
void CSaveBatch::passKin(std::vector<tKept>* kept) const {
  std::map<ITableAddBatch*, int> places;
  std::map<std::pair<ITableAddBatch*, std::string>, std::vector<std::pair<int, const tKept*>>> earlier;
  for (tKept& one : *kept) {
    if (!one.table) continue;
    const int place = places[static_cast<ITableAddBatch*>(one.table)]++;
    if (one.kinKey.empty()) continue;
    std::vector<std::pair<int, const tKept*>>& before = earlier[{static_cast<ITableAddBatch*>(one.table), one.kinKey}];
    if (one.add.guard) {
      for (const tAddedKin& added : m_addedKin) {
        if (added.table == one.table && added.key == one.kinKey && holdsOtherAsset(one.kin.asset, added.asset)) {
          one.add.examined.add(added.id);
        }
      }
      for (const auto& [at, other] : before) {
        if (holdsOtherAsset(one.kin.asset, other->kin.asset)) one.add.passed.add(at);
      }
    }
    before.emplace_back(place, &one);
  }
}

void CSaveBatch::keepAddedKin(const std::vector<tKept>& kept) {
  for (const tKept& one : kept) {
    int id = 0;
    if (!one.table || one.kinKey.empty() || one.add.failed || !one.add.found.isEmpty() || !one.add.added ||
        !succeeded(one.add.added->getID(&id))) {
      continue;
    }
    m_addedKin.push_back(tAddedKin{one.table, one.kinKey, one.kin.asset, id});
    ++m_kinCounts[one.kinKey];
    if (m_addedKin.size() > kMostAddedKin) forgetAddedKin();
  }
}

// Most keys belong to one record alone; those that many share (the members
// of archives with one time stamp) are the ones that come again.
void CSaveBatch::forgetAddedKin() {
  auto forgotten = std::find_if(m_addedKin.begin(), m_addedKin.end(),
                                [this](const tAddedKin& added) { return m_kinCounts.at(added.key) == 1; });
  if (forgotten == m_addedKin.end()) forgotten = m_addedKin.begin();
  const auto count = m_kinCounts.find(forgotten->key);
  if (--count->second == 0) m_kinCounts.erase(count);
  m_addedKin.erase(forgotten);
}

int CSaveBatch::finishAndKeepKin(std::vector<tKept>* kept) {
  const int finished = finishKept(kept);
  keepAddedKin(*kept);
  return finished;
}

bool CSaveBatch::sendsAdds() const {
  return std::any_of(m_kept.begin(), m_kept.end(), [](const tKept& one) { return bool(one.table); });
}

void CSaveBatch::sendAdds(ITableAddBatch* table, std::vector<tKept>* kept) {
  std::vector<tTableAdd> adds;
  for (const tKept& one : *kept) {
    if (one.table == table) adds.push_back(one.add);
  }
  if (adds.empty()) return;
  if (!succeeded(table->addRecordsUnlessFound(adds.data(), unsigned(adds.size())))) {
    // No outcome is known: none of the records counts as stored.
    CInterfacePtr<IOrvanErrorInfo> error;
    COrvanCOM* const framework = comGetFramework();
    if (framework) framework->GetErrorInfo(&error);
    if (!error && framework) {
      uerNoError(kItemNotSaved);
      framework->GetErrorInfo(&error);
    }
    for (tTableAdd& add : adds) {
      add.failed = 1;
      add.error = error;
      add.added = nullptr;
      add.found.clear();
    }
  }
  size_t next = 0;
  for (tKept& one : *kept) {
    if (one.table == table) one.add = adds[next++];
  }
}

void CSaveBatch::listAdded(CItemCollection* collection, std::vector<tKept>* kept) {
  CStdVector<int> ids;
  std::vector<tKept*> added;
  for (tKept& one : *kept) {
    int id = 0;
    if (one.collection != collection || one.add.failed || !one.add.added || !succeeded(one.add.added->getID(&id))) {
      continue;
    }
    if (!ids.add(id)) return;
    added.push_back(&one);
  }
  // A record left out is added to the collection by its own finish, whose
  // failure is then that record's.
  CuerSilentScope silent;
  if (ids.isEmpty() || !collection->addItemsByID(ids, nullptr, nullptr)) return;
  for (tKept* one : added) one->listed = true;
}

void CSaveBatch::sendAllAdds(std::vector<tKept>* kept) {
  std::vector<ITableAddBatch*> sent;
  for (const tKept& one : *kept) {
    if (!one.table || std::find(sent.begin(), sent.end(), one.table) != sent.end()) continue;
    sent.push_back(one.table);
    sendAdds(one.table, kept);
  }
}

void CSaveBatch::storeAll(std::vector<tKept>* kept) {
  sendAllAdds(kept);
  std::vector<CItemCollection*> listed;
  for (const tKept& one : *kept) {
    if (!one.collection || std::find(listed.begin(), listed.end(), one.collection) != listed.end()) continue;
    listed.push_back(one.collection);
    listAdded(one.collection, kept);
  }
}

int CSaveBatch::finishKept(std::vector<tKept>* kept) {
  int all = 1;
  // The records added inside one container add themselves to its list of
  // contained records, saved once its members stop coming.
  CReverseLinkBatch links(&m_heldLinks);
  for (const tKept& one : *kept) {
    if (one.table) {
      if (!one.finish(one.add, one.listed)) all = 0;
      continue;
    }
    CuerSilentScope silent;
    if (!one.report()) all = 0;
  }
  return links.flushSettled() && all;
}

int CSaveBatch::saveContainerLists() {
  if (m_heldLinks.isEmpty()) return 1;
  const CuerPendingErrorScope aside;
  CuerSilentScope silent;
  return CReverseLinkBatch::flushHeld(&m_heldLinks);
}

int CSaveBatch::commitJoined() {
  int all = 1;
  CuerSilentScope silent;
  for (const CInterfacePtr<IVleDBSettings>& settings : m_catalogs) {
    if (!succeeded(settings->deferCommitsOfThread(0))) all = 0;
  }
  m_catalogs.clear();
  return all;
}

bool CSaveBatch::sentAheadAnswered() const { return m_ahead && m_ahead->answered(); }

bool CSaveBatch::awaitsSentAhead() const { return m_ahead && !m_ahead->answered(); }

int CSaveBatch::finishSentAhead() {
  if (!m_ahead) return 1;
  std::vector<tKept> kept = m_ahead->takeAnswered();
  m_ahead.reset();
  // The finishes neither take the error of the save that ended the batch
  // nor leave one of theirs in its place.
  const CuerPendingErrorScope aside;
  return finishAndKeepKin(&kept);
}

std::vector<CSaveBatch::tKept> CSaveBatch::takeForSending(int* all) {
  *all = finishSentAhead();
  // A commit that fails is reported in the system log by the engine; the
  // thread's error stays the caller's.
  const CuerPendingErrorScope aside;
  if (!commitJoined()) *all = 0;
  std::vector<tKept> kept;
  kept.swap(m_kept);
  passKin(&kept);
  return kept;
}

int CSaveBatch::sendAhead(CWakeUpCount* answered) {
  int all = 1;
  std::vector<tKept> kept = takeForSending(&all);
  if (kept.empty()) return all;
  auto ahead = std::make_unique<CAheadSend>(std::move(kept), answered);
  if (ahead->start()) {
    m_ahead = std::move(ahead);
    return all;
  }
  // No thread to send on: the adds go from here.
  kept = ahead->takeAnswered();
  const CuerPendingErrorScope aside;
  storeAll(&kept);
  return finishAndKeepKin(&kept) && all;
}

int CSaveBatch::end() {
  int all = 1;
  std::vector<tKept> kept = takeForSending(&all);
  if (kept.empty()) return all;
  // The reports and finishes neither take the error of the save that ended
  // the batch early nor leave one of theirs in its place.
  const CuerPendingErrorScope aside;
  storeAll(&kept);
  return finishAndKeepKin(&kept) && all;
}
