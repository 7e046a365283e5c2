// CFilterFormatList: the filter side's module list of the asset-store
// manager, every module of CATID_FilterModule kept as loaded
// (ModuleList.h), with the format list built from them: one format entry
// (FormatEntry.h) per format that a loaded filter declares, in the order in
// which the manager offers an asset to the filters.
//
// The order and the active flags come from the asset-handling set's saved
// format list, which the class library's preferences write; the manager
// never writes it. Formats a filter declares that the saved list lacks are
// added when the set says so (at the front for a format with a priority),
// and saved formats that no filter declares any more stay, unavailable.
//
// A list is built once, under the manager's module lock, and then only read
// (its entries have setters of their own): a rebuild makes a new list,
// while callers holding the old one finish on it.

#ifndef ASSET_STORE_MGR_FILTER_FORMAT_LIST_H
#define ASSET_STORE_MGR_FILTER_FORMAT_LIST_H

#include <string>
#include <unordered_map>
#include <vector>

#include "CInterfacePtr.h"
#include "IFilterMgr.h"
#include "IFormatEntry.h"
#include "assetstoremgr/ModuleList.h"

class CXString;

// The format entries in list order, each under its key.
class CFormatEntryList {
 public:
  // The key of one format of one filter class: the class ID's text, then
  // the extension and the Mac type, each trimmed of surrounding white
  // space and upper-cased.
  static std::string buildKey(const _GUID& classID, const CXString& extension, const CXString& macType);

  unsigned size() const { return unsigned(m_ordered.size()); }
  void clear();
  bool contains(const std::string& key) const { return m_entries.count(key) != 0; }
  // The entry at `position` with one reference; 0 past the end.
  int get(unsigned position, IFormatEntry** entry) const;
  // The entry of `key`, not referenced; null when absent.
  IFormatEntry* find(const std::string& key) const;
  // Adds `entry` under `key` at `position`, or at the end when `position`
  // is past it; a key already present keeps its entry. Returns 1.
  int put(const std::string& key, unsigned position, IFormatEntry* entry);
  int put(const std::string& key, IFormatEntry* entry) { return put(key, 0xFFFFFFFF, entry); }
  // Marks every entry unavailable, so that an update from the filters
  // makes available again only the formats they still declare.
  void setInvalidFormatIndexToAll();

 private:
  std::unordered_map<std::string, CInterfacePtr<IFormatEntry>> m_entries;
  // The entries of m_entries in list order: every asset read walks them
  // all, by position, without hashing a key for each.
  std::vector<IFormatEntry*> m_ordered;
};

class CFilterFormatList : public CModuleList {
 public:
  // A new list of the filter modules loaded with `host` and views below
  // `options`, handed out with one reference; error 1000 when it cannot be
  // made.
  static int newObject(IUnknown* host, IOptions* options, CFilterFormatList** list);

  CFilterFormatList();

  // Clears the format entries, then the modules.
  void reset() override;

  // Builds the format list once: with `readSaved`, the saved lists of
  // `options` first, then the formats of the loaded filters, the entries
  // owned by `owner`. Saved lists that cannot be opened leave the entries
  // made from the filters alone. REQUIRES: the manager's module lock is
  // held.
  void loadFormats(IOptions* options, bool readSaved, IFilterMgr* owner);

  const CFormatEntryList& entries() const { return m_entries; }

 protected:
  int completeModuleDesc(void* completionContext, CModuleDesc* desc) override;

 private:
  // Restores the saved entries of loaded filters, when the lists can be
  // read.
  void loadSavedEntries(IOptions* options, IFilterMgr* owner);
  // Brings the entries up to date from the loaded filters.
  void updateFromFilters(IOptions* options, IFilterMgr* owner);
  // One filter's formats; 0 ends the walk over the filters.
  int updateFromFilter(const CModuleDesc& desc, bool addNew, IFilterMgr* owner);

  CFormatEntryList m_entries;
  bool m_formatsLoaded = false;
};

#endif  // ASSET_STORE_MGR_FILTER_FORMAT_LIST_H
