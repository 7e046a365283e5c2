// CReferencedAssetEntry: an asset that a filter reported as referenced by
// the record it was reading, waiting until the run's main records are
// stored. Copies share the access.

#ifndef REFERENCED_ASSET_ENTRY_H
#define REFERENCED_ASSET_ENTRY_H

#include "CInterfacePtr.h"
#include "IAssetAccess.h"

class CReferencedAssetEntry {
 public:
  CReferencedAssetEntry() = default;
  CReferencedAssetEntry(IAssetAccess* access, int catalogID, int referencingRecordID)
      : m_access(access), m_catalogID(catalogID), m_referencingRecordID(referencingRecordID) {}

  IAssetAccess* access() const { return m_access; }
  int catalogID() const { return m_catalogID; }
  // The referencing record's virtual item ID while it is not stored, its
  // record ID in updates.
  int referencingRecordID() const { return m_referencingRecordID; }

  bool operator==(const CReferencedAssetEntry& other) const {
    return m_access == other.m_access && m_catalogID == other.m_catalogID &&
           m_referencingRecordID == other.m_referencingRecordID;
  }

 private:
  CInterfacePtr<IAssetAccess> m_access;
  int m_catalogID = -1;
  int m_referencingRecordID = -1;
};

#endif  // REFERENCED_ASSET_ENTRY_H
