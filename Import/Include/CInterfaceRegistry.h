// CInterfaceRegistry: a thread-safe set of interface pointers that keeps
// the order of registration, and CInterfaceRegistryItems, a snapshot of it.
//
// Update sources keep their listeners in a registry and notify them from a
// snapshot taken under the registry's lock and used after it is released,
// so that a listener may unregister itself or others while it is notified.
// Each registered pointer carries one reference owned by the registry; each
// pointer of a snapshot one owned by the snapshot.

#ifndef C_INTERFACE_REGISTRY_H
#define C_INTERFACE_REGISTRY_H

#include "CCthSimpleLock.h"
#include "CStdMap.h"

class IUnknown;

class CInterfaceRegistryItems {
 public:
  CInterfaceRegistryItems() = default;
  CInterfaceRegistryItems(const CInterfaceRegistryItems&) = delete;
  CInterfaceRegistryItems& operator=(const CInterfaceRegistryItems&) = delete;
  // Releases every pointer.
  virtual ~CInterfaceRegistryItems();

  // Releases every pointer held and disposes of the block, then takes
  // `block` (a pointer block of ommNewPtr, or null) holding `count` pointers
  // that each carry a reference for the snapshot.
  void setItems(IUnknown** block, unsigned count);
  unsigned getCount() const { return m_count; }
  // The pointer at `index`, without a reference added.
  // REQUIRES: index < getCount().
  IUnknown* peekItem(unsigned index) const;

 private:
  IUnknown** m_items = nullptr;
  unsigned m_count = 0;
};

class CInterfaceRegistry {
 public:
  CInterfaceRegistry() = default;
  CInterfaceRegistry(const CInterfaceRegistry&) = delete;
  CInterfaceRegistry& operator=(const CInterfaceRegistry&) = delete;
  // Unregisters every pointer, releasing each.
  virtual ~CInterfaceRegistry();

  // Registers `item` at the end of the order with a reference of the
  // registry's own. A pointer that is registered already is refused (0,
  // nothing changes); error 1000 when the entry cannot be allocated.
  int append(IUnknown* item);
  // Unregisters `item`, releasing the registry's reference; 0 when it was
  // not registered.
  int remove(IUnknown* item);
  // The number of registered pointers; 0 when the lock fails.
  unsigned countItems();
  // Replaces the snapshot's contents by every registered pointer in
  // registration order, each with a reference added. When the block cannot
  // be allocated (error 1000) or the lock fails, the snapshot is left as it
  // was and 0 is returned.
  int getItems(CInterfaceRegistryItems* items);

 private:
  struct tEntry {
    IUnknown* previous;
    IUnknown* next;
  };

  // Takes `item` out of the order and the map; the lock is held.
  void unlink(IUnknown* item, tEntry* entry);

  CCthSimpleLock m_lock;
  CStdMap<IUnknown*, tEntry*> m_entries;
  IUnknown* m_first = nullptr;
  IUnknown* m_last = nullptr;
};

#endif  // C_INTERFACE_REGISTRY_H
