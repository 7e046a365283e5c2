// The ordered, thread-safe set of interface pointers and its snapshot
// (CInterfaceRegistry.h). The order is a doubly linked chain threaded
// through the map's entry records, from m_first to m_last.

#include "CInterfaceRegistry.h"

#include <cassert>
#include <new>

#include "CCthLockGuard.h"
#include "IUnknown.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// Keeps a set of interface pointers in the order they were appended, with one reference held for
// each. The map finds an item's record at once, and the record names the previous and next items
// by pointer, so walking the chain means a map lookup per step. Appending, removing, counting and
// copying out run under m_lock. Readers get a snapshot with references of its own, which stays
// valid while the registry changes.
typedef CCthLockGuard<CCthSimpleLock> RegistryGuard;

}  // namespace

CInterfaceRegistryItems::~CInterfaceRegistryItems() { setItems(nullptr, 0); }

// Takes over `block` and the one reference already held on each of its entries, after releasing
// the previous contents. A null block with count 0 just empties the snapshot.
void CInterfaceRegistryItems::setItems(IUnknown** block, unsigned count) {
  for (unsigned i = 0; i < m_count; ++i) m_items[i]->Release();
  if (m_items) ommDisposePtr(m_items);
  m_items = block;
  m_count = count;
}

IUnknown* CInterfaceRegistryItems::peekItem(unsigned index) const {
  assert(index < m_count);
  return m_items[index];
}

CInterfaceRegistry::~CInterfaceRegistry() {
  while (m_first) {
    tEntry* entry = nullptr;
    // Read before unlink, which moves m_first on to the next item and so drives this loop.
    IUnknown* const item = m_first;
    m_entries.get(item, &entry);
    unlink(item, entry);
    item->Release();
  }
}

int CInterfaceRegistry::append(IUnknown* item) {
  assert(item);
  RegistryGuard guard(m_lock);
  if (!guard.locked() || m_entries.contains(item)) return 0;
  tEntry* const entry = new (std::nothrow) tEntry{m_last, nullptr};
  if (!entry) return uerNoError(1000);
  if (!m_entries.put(item, entry)) {
    delete entry;
    return 0;
  }
  tEntry* last = nullptr;
  // In an empty registry m_last is null and matches no record, so only m_first and m_last are set.
  // Appending B after A gives B the previous item A, and A the next item B.
  if (m_entries.get(m_last, &last)) last->next = item;
  if (!m_first) m_first = item;
  m_last = item;
  item->AddRef();
  return 1;
}

// remove calls this with the lock held, the destructor without it. At either end of the chain the
// neighbour is null, its lookup finds nothing and that side is skipped. The item's reference is
// left for the caller to release.
void CInterfaceRegistry::unlink(IUnknown* item, tEntry* entry) {
  tEntry* neighbour = nullptr;
  if (m_entries.get(entry->previous, &neighbour)) neighbour->next = entry->next;
  if (m_entries.get(entry->next, &neighbour)) neighbour->previous = entry->previous;
  if (m_first == item) m_first = entry->next;
  if (m_last == item) m_last = entry->previous;
  m_entries.remove(item, nullptr);
  delete entry;
}

int CInterfaceRegistry::remove(IUnknown* item) {
  RegistryGuard guard(m_lock);
  tEntry* entry = nullptr;
  if (!guard.locked() || !m_entries.get(item, &entry)) return 0;
  unlink(item, entry);
  guard.unlock();
  item->Release();  // outside the lock: the last release may run any code
  return 1;
}

unsigned CInterfaceRegistry::countItems() {
  RegistryGuard guard(m_lock);
  return guard.locked() ? m_entries.size() : 0;
}

int CInterfaceRegistry::getItems(CInterfaceRegistryItems* items) {
  RegistryGuard guard(m_lock);
  if (!guard.locked()) return 0;
  const unsigned count = m_entries.size();
  IUnknown** block = nullptr;
  // An empty registry allocates nothing and hands on a null block.
  if (count > 0 && !ommNewPtr(count * u32(sizeof(IUnknown*)), reinterpret_cast<void**>(&block))) return 0;
  unsigned filled = 0;
  for (IUnknown* item = m_first; item; ++filled) {
    block[filled] = item;
    // Taken under the lock, so a concurrent remove cannot release the item before the snapshot
    // holds it.
    item->AddRef();
    tEntry* entry = nullptr;
    m_entries.get(item, &entry);
    item = entry->next;
  }
  assert(filled == count);
  guard.unlock();
  items->setItems(block, count);  // releases the old snapshot outside the lock
  return 1;
}
