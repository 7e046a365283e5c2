// CCollectionEntry: one member catalog of a multi-catalog collection, its
// engine collection on the collection's table and its engine database.
// Copies share both references; close() closes the catalog's collection
// and lets go of both.

#ifndef COLLECTION_ENTRY_H
#define COLLECTION_ENTRY_H

#include "CInterfacePtr.h"
#include "ICollection.h"
#include "IDatabase.h"

class CCollectionEntry {
 public:
  CCollectionEntry() = default;
  CCollectionEntry(ICollection* collection, IDatabase* database) : m_collection(collection), m_database(database) {}

  ICollection* collection() const { return m_collection; }
  IDatabase* database() const { return m_database; }

  void close() {
    if (m_collection) m_collection->close();
    m_collection = nullptr;
    m_database = nullptr;
  }

  bool operator==(const CCollectionEntry& other) const {
    return m_collection == other.m_collection && m_database == other.m_database;
  }

 private:
  CInterfacePtr<ICollection> m_collection;
  CInterfacePtr<IDatabase> m_database;
};

#endif  // COLLECTION_ENTRY_H
