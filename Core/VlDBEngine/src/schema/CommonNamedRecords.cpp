// The memory side of a named-record store (CommonNamedRecords.h).

#include "schema/CommonNamedRecords.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "CStdSupport.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

constexpr u32 kUniqueNameUnits = 31;
constexpr int kLastSuffix = 9999;

// Holds the store's lock for a scope; `locked` says whether it was taken.
class CRecordsLock {
 public:
  explicit CRecordsLock(CCommonNamedRecords* records) : m_records(records), m_locked(records->lockRecords()) {}
  ~CRecordsLock() {
    if (m_locked) m_records->releaseLock();
  }
  CRecordsLock(const CRecordsLock&) = delete;
  CRecordsLock& operator=(const CRecordsLock&) = delete;

  int locked() const { return m_locked; }

 private:
  CCommonNamedRecords* m_records;
  int m_locked;
};

bool isCapital(u16 unit) { return unit >= 'A' && unit <= 'Z'; }

// The first units of `base` in capitals A to Z: other letters by their
// strip-upper form, a first unit that is none 'T', any other 'X'.
std::u16string uniqueNameStem(const CXString& base) {
  u32 count = 0;
  const u16* units = base.getUCharPtrReadOnly(&count);
  uisString255 upper;
  uisStripUpper(units, std::min(count, kUniqueNameUnits), sizeof upper, &upper);
  std::u16string stem(upper.units, upper.units + upper.count);
  for (size_t i = 0; i < stem.size(); ++i) {
    if (!isCapital(stem[i])) stem[i] = i == 0 ? u'T' : u'X';
  }
  return stem;
}

CXString textOf(const std::u16string& units) {
  CXString text;
  text.setUChars(reinterpret_cast<const unsigned short*>(units.data()), u32(units.size()), 0);
  return text;
}

}  // namespace

CCommonNamedRecords::~CCommonNamedRecords() = default;

int CCommonNamedRecords::damaged(int line) {
  uerNoError_func(kdbeErrDamaged, 0, 0, nullptr, __FILE__, line);
  notifyDBDamaged(__FILE__, line);
  return 0;
}

int CCommonNamedRecords::unloadRecords() {
  const CRecordsLock lock(this);
  if (!lock.locked()) return 0;
  m_ids.clear();
  m_packs.clear();
  m_loaded = 0;
  return 1;
}

int CCommonNamedRecords::countRecords(int* count) {
  const CRecordsLock lock(this);
  if (!lock.locked()) return 0;
  *count = int(m_ids.size());
  return 1;
}

int CCommonNamedRecords::getAllRecordNames(CStdSet<CXString>* names) {
  const CRecordsLock lock(this);
  if (!lock.locked()) return 0;
  for (const auto& entry : m_ids) {
    if (!names->add(entry.first)) return 0;
  }
  return 1;
}

int CCommonNamedRecords::putRecord(const CXString& name, int id, IPack* pack) {
  const CRecordsLock lock(this);
  if (!lock.locked()) return 0;
  CInterfacePtr<IPack> copy;
  if (comFailed(pack->createCopy(&copy))) return 0;
  return stdGuarded([&]() -> int {
    m_packs[id] = copy;
    m_ids[name] = id;
    return 1;
  });
}

int CCommonNamedRecords::findRecord(const CXString& name, int* id, IPack** pack) {
  const auto at = m_ids.find(name);
  if (at == m_ids.end()) {
    return uerGetMode() == kuerModeSilent ? 0 : damaged(__LINE__);
  }
  *id = at->second;
  if (!pack) return 1;
  const auto cached = m_packs.find(at->second);
  if (cached == m_packs.end()) return damaged(__LINE__);
  return !comFailed(cached->second->createCopy(pack));
}

int CCommonNamedRecords::getRecordAndLock(const CXString& name, IPack** out) {
  if (!lockRecords()) return 0;
  int id = 0;
  if (findRecord(name, &id, out)) return 1;
  releaseLock();
  return 0;
}

int CCommonNamedRecords::releaseLock() { return m_lock.unlock(); }

int CCommonNamedRecords::getRecordCopy(const CXString& name, IPack** out) {
  const CRecordsLock lock(this);
  int id = 0;
  return lock.locked() && findRecord(name, &id, out);
}

int CCommonNamedRecords::hasEntry(const CXString& name) {
  const CRecordsLock lock(this);
  return lock.locked() && m_ids.count(name) != 0;
}

int CCommonNamedRecords::isLoaded() {
  const CRecordsLock lock(this);
  return lock.locked() && m_loaded;
}

int CCommonNamedRecords::addRecord(const CXString& name, IPack* pack) {
  const CRecordsLock lock(this);
  if (!lock.locked()) return 0;
  if (m_ids.count(name)) return damaged(__LINE__);
  int id = 0;
  return addRecordToTable_func(pack, &id) && putRecord(name, id, pack);
}

int CCommonNamedRecords::deleteRecord(const CXString& name) {
  const CRecordsLock lock(this);
  if (!lock.locked()) return 0;
  const auto at = m_ids.find(name);
  if (at == m_ids.end()) return damaged(__LINE__);
  const int id = at->second;
  m_ids.erase(at);
  m_packs.erase(id);
  return deleteRecordFromTable_func(id);
}

int CCommonNamedRecords::updateRecord(const CXString& name, IPack* pack) {
  const CRecordsLock lock(this);
  if (!lock.locked()) return 0;
  const auto at = m_ids.find(name);
  if (at == m_ids.end()) return damaged(__LINE__);
  CInterfacePtr<IPack> copy;
  if (comFailed(pack->createCopy(&copy)) || !updateRecordInTable_func(at->second, copy)) return 0;
  return stdGuarded([&]() -> int {
    m_packs[at->second] = copy;
    return 1;
  });
}

int CCommonNamedRecords::getIndName(int position, CXString* name) {
  const CRecordsLock lock(this);
  if (!lock.locked()) return 0;
  if (position < 0 || size_t(position) >= m_ids.size()) return uerNoError(kdbeErrOutOfRange);
  *name = std::next(m_ids.begin(), position)->first;
  return 1;
}

int CCommonNamedRecords::makeUniqueName(const CXString& base, CXString* out) {
  const CRecordsLock lock(this);
  if (!lock.locked()) return 0;
  std::u16string name = uniqueNameStem(base.isEmpty() ? CXString("Table") : base);
  *out = textOf(name);
  for (int suffix = 1; suffix <= kLastSuffix && m_ids.count(*out); ++suffix) {
    const std::string digits = std::to_string(suffix);
    name.resize(std::min<size_t>(name.size(), kUniqueNameUnits - digits.size()));
    *out = textOf(name + std::u16string(digits.begin(), digits.end()));
  }
  return 1;
}
