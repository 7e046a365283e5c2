// The filter side's module list and its format list (FilterFormatList.h).

#include "assetstoremgr/FilterFormatList.h"

#include <algorithm>
#include <cstddef>
#include <map>

#include "CGUIDUtils.h"
#include "ComponentCategories.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "assetstoremgr/FormatEntry.h"
#include "common/TakenText.h"
#include "common/ComponentCalls.h"
#include "intf_IOptions.h"
#include "intf_IOptionsInternal.h"

namespace {

// Items of a saved format record and of a saved filter record.
constexpr u32 kFormatName = "FFFN"_4cc;
constexpr u32 kFormatExtension = "FFFE"_4cc;
constexpr u32 kFormatMacType = "FFMT"_4cc;
constexpr u32 kFilterClassID = "UID "_4cc;
constexpr u32 kFormatActive = "FAct"_4cc;
constexpr u32 kFilterName = "MNam"_4cc;

// A key part: trimmed and upper-cased.
std::string keyPart(const CXString& text) {
  CXString part = text;
  part.trim();
  part.toUpper();
  return part.getUTF8String();
}

// The text of item `key` of `record`; empty when it has none.
CXString stringItem(IPack* record, u32 key) {
  CXString text;
  if (comFailed(record->getString(key, &text))) return CXString();
  return text;
}

// Calls `visit(record)` for every record of the list pack `list`.
template <class tVisit>
void forEachRecord(IPack* list, tVisit visit) {
  unsigned count = 0;
  if (comFailed(list->countItems(&count))) return;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> record;
    if (succeeded(list->getIndPack(i, &record)) && record) visit(static_cast<IPack*>(record));
  }
}

// The reader of the saved lists of one asset-handling set: the filter
// names by class-ID text, then the format records in their order.
class CFormatPreferences {
 public:
  explicit CFormatPreferences(IOptions* options) : m_options(options) {}

  // Opens both saved lists; 0 when either cannot be had.
  int beginLoading() {
    CInterfacePtr<IOptionsInternal> internal;
    CInterfacePtr<IPack> filters;
    if (!m_options || !interfaceOf(m_options, IID_IOptionsInternal, &internal) ||
        comFailed(internal->getFileFormatList(&m_formats)) || !m_formats ||
        comFailed(internal->getFilterList(&filters)) || !filters) {
      return 0;
    }
    forEachRecord(filters, [&](IPack* record) {
      const CXString classID = stringItem(record, kFilterClassID);
      const CXString name = stringItem(record, kFilterName);
      if (!classID.isEmpty() && !name.isEmpty()) m_filterNames[classID.getUTF8String()] = name;
    });
    return 1;
  }

  // Appends an entry for every saved format of a loaded filter of
  // `modules`, unavailable until the filters are asked.
  void loadFormatEntries(const CModuleList& modules, IFilterMgr* owner, CFormatEntryList* list) {
    forEachRecord(m_formats, [&](IPack* record) {
      const CXString classText = stringItem(record, kFilterClassID);
      CFormatEntry::tFields fields;
      CModuleDesc desc;
      if (!CGUIDUtils::convertStringToGUID(classText, &fields.classID) ||
          !modules.getModuleDesc(fields.classID, &desc)) {
        return;
      }
      const auto name = m_filterNames.find(classText.getUTF8String());
      if (name != m_filterNames.end()) fields.filterName = name->second;
      int active = 0;
      if (succeeded(record->getLong(kFormatActive, &active))) fields.active = active != 0;
      fields.index = list->size();
      fields.filter = desc.module;
      fields.formatName = stringItem(record, kFormatName);
      fields.extension = stringItem(record, kFormatExtension);
      fields.macType = stringItem(record, kFormatMacType);
      const std::string key = CFormatEntryList::buildKey(fields.classID, fields.extension, fields.macType);
      CInterfacePtr<IFormatEntry> entry;
      if (!list->contains(key) && CFormatEntry::newObject(owner, fields, &entry)) list->put(key, entry);
    });
  }

  void endLoading() {
    m_formats = nullptr;
    m_filterNames.clear();
  }

 private:
  CInterfacePtr<IOptions> m_options;
  CInterfacePtr<IPack> m_formats;
  std::map<std::string, CXString> m_filterNames;
};

// One format of a filter as it declares it now.
struct tDeclaredFormat {
  CXString name;
  CXString extension;
  CXString macType;
};

tDeclaredFormat declaredFormat(IFilter1* filter, unsigned index) {
  tDeclaredFormat format;
  takeText([&](unsigned short** units) { return filter->getIndSupportedFormat(index, 0, units); }, &format.name);
  takeText([&](unsigned short** units) { return filter->getIndDefaultExtension(index, units); }, &format.extension);
  takeText([&](unsigned short** units) { return filter->getIndDefaultMacType(index, units); }, &format.macType);
  return format;
}

// Makes a saved entry available again with the filter's current names.
void setFormatAdditionalInfo(IFormatEntry* entry, IFilter1* filter, unsigned index, const CXString& name) {
  entry->setFormatIndexInFilter(index);
  CInterfacePtr<IFormatEntry2> entry2;
  if (!interfaceOf(entry, IID_IFormatEntry2, &entry2)) return;
  CXString localized;
  const unsigned language = getModuleDefaultLanguage();
  entry2->setUIName(0, const_cast<unsigned short*>(name.getUCharPtrReadOnlyTerminated()));
  if (succeeded(takeText([&](unsigned short** units) { return filter->getIndSupportedFormat(index, language, units); },
                         &localized))) {
    entry2->setUIName(language, const_cast<unsigned short*>(localized.getUCharPtrReadOnlyTerminated()));
  }
}

// Whether the filter asks for the format to head the list.
bool hasPriority(IUnknown* filter, unsigned index) {
  CInterfacePtr<IFilter2> filter2;
  int priority = 0;
  return interfaceOf(filter, IID_IFilter2, &filter2) &&
         succeeded(filter2->getIndSupportedFormatPriority(index, &priority)) && priority != 0;
}

}  // namespace

std::string CFormatEntryList::buildKey(const _GUID& classID, const CXString& extension, const CXString& macType) {
  // A separator that no class-ID text, trimmed extension or Mac type
  // ends or starts with keeps ("AB", "C") apart from ("A", "BC").
  return CXString(classID).getUTF8String() + '\n' + keyPart(extension) + '\n' + keyPart(macType);
}

void CFormatEntryList::clear() {
  m_ordered.clear();
  m_entries.clear();
}

int CFormatEntryList::get(unsigned position, IFormatEntry** entry) const {
  if (position >= m_ordered.size()) return 0;
  IFormatEntry* const found = m_ordered[position];
  found->AddRef();
  *entry = found;
  return 1;
}

IFormatEntry* CFormatEntryList::find(const std::string& key) const {
  const auto found = m_entries.find(key);
  return found == m_entries.end() ? nullptr : static_cast<IFormatEntry*>(found->second);
}

int CFormatEntryList::put(const std::string& key, unsigned position, IFormatEntry* entry) {
  if (contains(key)) return 1;
  m_entries[key] = entry;
  m_ordered.insert(m_ordered.begin() + std::ptrdiff_t(std::min<size_t>(position, m_ordered.size())), entry);
  return 1;
}

void CFormatEntryList::setInvalidFormatIndexToAll() {
  for (const auto& [key, entry] : m_entries) entry->setFormatIndexInFilter(CFormatEntry::kNoFormatIndex);
}

CFilterFormatList::CFilterFormatList() : CModuleList("FilterFormatList") {}

int CFilterFormatList::newObject(IUnknown* host, IOptions* options, CFilterFormatList** list) {
  return newModuleList(
      [&](CFilterFormatList* made) { return made->loadModules(CATID_FilterModule, host, options, nullptr); }, list);
}

int CFilterFormatList::completeModuleDesc(void*, CModuleDesc*) { return 1; }

void CFilterFormatList::reset() {
  m_entries.clear();
  m_formatsLoaded = false;
  CModuleList::reset();
}

void CFilterFormatList::loadFormats(IOptions* options, bool readSaved, IFilterMgr* owner) {
  // Once only, also when it found nothing: a list handed out is never
  // changed again.
  if (m_formatsLoaded) return;
  m_formatsLoaded = true;
  if (readSaved) loadSavedEntries(options, owner);
  updateFromFilters(readSaved ? options : nullptr, owner);
}

void CFilterFormatList::loadSavedEntries(IOptions* options, IFilterMgr* owner) {
  CFormatPreferences preferences(options);
  if (!preferences.beginLoading()) return;
  preferences.loadFormatEntries(*this, owner, &m_entries);
  preferences.endLoading();
}

void CFilterFormatList::updateFromFilters(IOptions* options, IFilterMgr* owner) {
  // Without the set's options every declared format is taken, and a
  // setting that cannot be read counts as on.
  int addNew = 1;
  CInterfacePtr<IOptionsInternal> internal;
  if (options && interfaceOf(options, IID_IOptionsInternal, &internal) &&
      comFailed(internal->getAddNewFormatsAutomatically(&addNew))) {
    addNew = 1;
  }
  m_entries.setInvalidFormatIndexToAll();
  forEachModule([&](const CModuleDesc& desc) { return updateFromFilter(desc, addNew != 0, owner) != 0; });
}

int CFilterFormatList::updateFromFilter(const CModuleDesc& desc, bool addNew, IFilterMgr* owner) {
  CInterfacePtr<IFilter1> filter;
  unsigned count = 0;
  if (!interfaceOf(desc.module, IID_IFilter1, &filter) || comFailed(filter->countSupportedFormats(&count))) return 0;
  CXString filterName;
  takeText([&](unsigned short** units) { return desc.module->getUIName(0, units); }, &filterName);
  for (unsigned index = 0; index < count; ++index) {
    const tDeclaredFormat format = declaredFormat(filter, index);
    const std::string key = CFormatEntryList::buildKey(desc.classID, format.extension, format.macType);
    if (IFormatEntry* const saved = m_entries.find(key)) {
      setFormatAdditionalInfo(saved, filter, index, format.name);
      continue;
    }
    if (!addNew) continue;
    const bool first = hasPriority(desc.module, index);
    CFormatEntry::tFields fields;
    fields.index = first ? 0 : m_entries.size();
    fields.active = 1;
    fields.classID = desc.classID;
    fields.filterName = filterName;
    fields.filter = desc.module;
    fields.formatIndexInFilter = index;
    fields.formatName = format.name;
    fields.extension = format.extension;
    fields.macType = format.macType;
    CInterfacePtr<IFormatEntry> entry;
    if (!CFormatEntry::newObject(owner, fields, &entry)) return 0;
    m_entries.put(key, first ? 0 : 0xFFFFFFFF, entry);
  }
  return 1;
}
