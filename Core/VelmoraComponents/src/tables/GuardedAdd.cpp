// The guarded add (GuardedAdd.h): one lock per engine table, held across
// the guard's search and the add, and let go of when no guarded add of the
// table waits for it.

#include "tables/GuardedAdd.h"

#include <map>
#include <mutex>
#include <vector>

#include "IIDList.h"
#include "ITable.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"

namespace {

struct tTableLock {
  std::mutex lock;
  unsigned users = 0;
};

// The locks of the tables that guarded adds use at the moment; the map's
// own mutex is held only to find, count and drop entries.
std::mutex g_tablesLock;
std::map<const ITable*, tTableLock> g_tables;

// Holds the lock of one table for a scope.
class CTableLockScope {
 public:
  explicit CTableLockScope(const ITable* table) : m_table(table) {
    {
      const std::lock_guard<std::mutex> guard(g_tablesLock);
      m_entry = &g_tables[table];
      ++m_entry->users;
    }
    m_entry->lock.lock();
  }
  ~CTableLockScope() {
    m_entry->lock.unlock();
    const std::lock_guard<std::mutex> guard(g_tablesLock);
    if (--m_entry->users == 0) g_tables.erase(m_table);
  }
  CTableLockScope(const CTableLockScope&) = delete;
  CTableLockScope& operator=(const CTableLockScope&) = delete;

 private:
  const ITable* const m_table;
  tTableLock* m_entry = nullptr;
};

// The IDs that `table` finds for `guard` and `examined` lacks.
int newlyFound(ITable* table, IQuery* guard, const CStdSet<int>& examined, CStdSet<int>* found) {
  CInterfacePtr<IIDList> ids;
  int count = 0;
  if (!succeeded(createMemIDListInstance(&ids)) || !succeeded(table->search(guard, ids)) ||
      !succeeded(ids->countIDs(&count))) {
    return 0;
  }
  std::vector<int> read(size_t(count > 0 ? count : 0));
  int got = 0;
  if (count > 0 && !succeeded(ids->getIDs(0, count, read.data(), &got))) return 0;
  for (int index = 0; index < got && index < count; ++index) {
    if (!examined.contains(read[size_t(index)]) && !found->add(read[size_t(index)])) return 0;
  }
  return 1;
}

}  // namespace

int gdbAddRecordUnlessFound(ITable* table, IQuery* guard, const CStdSet<int>& examined, CStdSet<int>* found,
                            const std::function<int()>& add) {
  found->clear();
  const CTableLockScope locked(table);
  if (!newlyFound(table, guard, examined, found)) return 0;
  return !found->isEmpty() || add();
}
