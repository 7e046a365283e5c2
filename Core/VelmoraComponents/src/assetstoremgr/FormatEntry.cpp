// The format entries of the filter manager's format list (FormatEntry.h).

#include "assetstoremgr/FormatEntry.h"

#include "ModuleIdentity.h"
#include "common/TakenText.h"
#include "common/ComponentCalls.h"

namespace {

// A new copy of `text` for the caller.
tResultCode giveText(const CXString& text, unsigned short** out) {
  // The caller owns the copy, so a later change to the entry's cached text does not reach it.
  // Failure means that no copy could be made.
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

// Records the error and returns the failure in one step, so that a method can leave with `return
// noFilter()`.
tResultCode noFilter() {
  uerNoError(kgdbErrFilterNotLoaded);
  return kcomFailure;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CFormatEntry, COrvanTarget)
ORVAN_INTERFACE_PART(CFormatEntry, IID_IFormatEntry, IFormatEntry)
ORVAN_INTERFACE_PART(CFormatEntry, IID_IFormatEntry2, IFormatEntry2)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CFormatEntry, IFormatEntry)
ORVAN_IMPLEMENT_IUNKNOWN(CFormatEntry, IFormatEntry2)

int CFormatEntry::newObject(IFilterMgr* owner, const tFields& fields, IFormatEntry** entry) {
  // The nothrow form gives null instead of an exception when memory is short, and that null
  // becomes the recorded error.
  CFormatEntry* const made = new (std::nothrow) CFormatEntry;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  // The fields are filled before the interface is handed out, so no caller can see an entry
  // without its owner and filter.
  made->initialize(owner, fields);
  const int handed = succeeded(made->ExternalQueryInterface(IID_IFormatEntry, reinterpret_cast<void**>(entry)));
  // Drops the creation reference. After a successful query the caller's reference is the one left;
  // after a failed query this call ends the object.
  made->ExternalRelease();
  return handed;
}

CFormatEntry::CFormatEntry() { increaseModuleUsage(__FILE__, __LINE__); }

CFormatEntry::~CFormatEntry() { decreaseModuleUsage(__FILE__, __LINE__); }

// The filter name is stored without a language of its own: m_filterNameLanguage is still 0, so the
// name counts as that of language 0. The localized name starts empty and is fetched on demand.
void CFormatEntry::initialize(IFilterMgr* owner, const tFields& fields) {
  m_owner = owner;
  m_index = fields.index;
  m_active = fields.active;
  m_classID = fields.classID;
  m_filterName = fields.filterName;
  m_filter = fields.filter;
  m_formatIndexInFilter = fields.formatIndexInFilter;
  m_formatName = fields.formatName;
  m_extension = fields.extension;
  m_macType = fields.macType;
}

// Lets go of the filter first and the owner second, both before the base class does its own final
// release.
void CFormatEntry::OnFinalRelease() {
  m_filter = nullptr;
  m_owner = nullptr;
  COrvanTarget::OnFinalRelease();
}

// Queries the filter anew on each call and caches nothing. The result is null both without a
// filter and with one that does not offer IFilter1, so callers test it before use.
CInterfacePtr<IFilter1> CFormatEntry::filter1() const {
  CInterfacePtr<IFilter1> filter;
  if (m_filter) interfaceOf(m_filter, IID_IFilter1, &filter);
  return filter;
}

tResultCode CFormatEntry::getFilter(IPlugInModule** filter) {
  if (!m_filter) return kcomFailure;
  // This reference belongs to the caller, who must release it. On the failure path above,
  // `*filter` is not written.
  m_filter->AddRef();
  *filter = m_filter;
  return kcomSuccess;
}

// Language 0 stands for the stored format name and never reaches the filter. Other languages share
// one cache slot: asking for 7, then 9, then 7 again asks the filter three times. An unavailable
// entry answers with the stored name whatever the language.
tResultCode CFormatEntry::getUIName(unsigned language, unsigned short** name) {
  if (language == 0 || !available()) return giveText(m_formatName, name);
  if (!m_localizedName.isEmpty() && m_uiNameLanguage == language) return giveText(m_localizedName, name);
  const CInterfacePtr<IFilter1> filter = filter1();
  if (!filter) return noFilter();
  const tResultCode asked = takeText(
      [&](unsigned short** units) { return filter->getIndSupportedFormat(m_formatIndexInFilter, language, units); },
      &m_localizedName);
  if (comFailed(asked)) return asked;
  // The language is noted only after a successful fetch, because the cache test above trusts it to
  // describe m_localizedName.
  m_uiNameLanguage = language;
  return giveText(m_localizedName, name);
}

tResultCode CFormatEntry::getFilterName(unsigned language, unsigned short** name) {
  // Without a filter a cached name is given out even if it is in another language, since nothing
  // better can be fetched. With a filter the language must match: a name cached for 0 is replaced
  // when 7 is asked for.
  if (!m_filterName.isEmpty() && (m_filterNameLanguage == language || !m_filter)) return giveText(m_filterName, name);
  // Reached without a filter only when the cached name is empty too.
  if (!m_filter) return noFilter();
  const tResultCode asked =
      takeText([&](unsigned short** units) { return m_filter->getUIName(language, units); }, &m_filterName);
  if (comFailed(asked)) return asked;
  m_filterNameLanguage = language;
  return giveText(m_filterName, name);
}

// Serves the extension and the Mac type alike; `ask` is the IFilter1 method that fetches the text.
// A text that is already cached is given out even when the entry is no longer available.
tResultCode CFormatEntry::cachedFormatText(CXString& cache, tFormatText ask, unsigned short** text) {
  if (cache.isEmpty() && available()) {
    const CInterfacePtr<IFilter1> filter = filter1();
    if (!filter) return noFilter();
    const tResultCode asked =
        takeText([&](unsigned short** units) { return (filter->*ask)(m_formatIndexInFilter, units); }, &cache);
    if (comFailed(asked)) return asked;
  }
  // An available entry whose filter answered with an empty text passes this test and hands out the
  // empty text as a success. The next call then asks the filter again, as empty counts as not
  // cached.
  if (cache.isEmpty() && !available()) return noFilter();
  return giveText(cache, text);
}

tResultCode CFormatEntry::getDefaultExtension(unsigned short** text) {
  return cachedFormatText(m_extension, &IFilter1::getIndDefaultExtension, text);
}

tResultCode CFormatEntry::getDefaultMacType(unsigned short** text) {
  return cachedFormatText(m_macType, &IFilter1::getIndDefaultMacType, text);
}

// The signature is not cached, so unlike the extension and the Mac type it cannot be had once the
// entry is unavailable.
tResultCode CFormatEntry::getDefaultMacSignature(unsigned short** text) {
  const CInterfacePtr<IFilter1> filter = available() ? filter1() : CInterfacePtr<IFilter1>();
  if (!filter) return noFilter();
  return filter->getIndDefaultMacSignature(m_formatIndexInFilter, text);
}

tResultCode CFormatEntry::refreshExtensionAndMacType() {
  // Both caches are emptied before anything is fetched, so texts of the previous format index
  // cannot survive a failure. If the extension fails, the Mac type stays empty and
  // getDefaultMacType fetches it later.
  m_extension = CXString();
  m_macType = CXString();
  const CInterfacePtr<IFilter1> filter = filter1();
  if (!filter) return noFilter();
  const unsigned index = m_formatIndexInFilter;
  const tResultCode extension =
      takeText([&](unsigned short** units) { return filter->getIndDefaultExtension(index, units); }, &m_extension);
  if (comFailed(extension)) return extension;
  return takeText([&](unsigned short** units) { return filter->getIndDefaultMacType(index, units); }, &m_macType);
}

// With kNoFormatIndex the entry becomes unavailable and keeps its cached extension and Mac type.
// With a real index both are fetched again. The format names are left alone in either case, and
// the new index stays even if the refresh fails.
tResultCode CFormatEntry::setFormatIndexInFilter(unsigned index) {
  m_formatIndexInFilter = index;
  return available() ? refreshExtensionAndMacType() : kcomSuccess;
}

tResultCode CFormatEntry::setActive(int active) {
  // Switching on an unavailable entry records an error yet reports success, and m_active keeps its
  // value. Switching off is accepted in any state.
  if (active && !available()) {
    uerNoError(kgdbErrInvalidArgument);
    return kcomSuccess;
  }
  m_active = active;
  return kcomSuccess;
}

// The filter itself is asked when the entry has no format index, and the single format otherwise.
// The answer is 1 when there is nothing to ask, either no filter or no IFilter1.
tResultCode CFormatEntry::hasSetup() {
  if (!m_filter) return 1;
  if (m_formatIndexInFilter == kNoFormatIndex) return m_filter->hasSetup();
  const CInterfacePtr<IFilter1> filter = filter1();
  return filter ? filter->hasSetup(m_formatIndexInFilter) : 1;
}

tResultCode CFormatEntry::showSetupDialog(int* changed) {
  *changed = 0;
  if (!m_filter) return kcomNotImplemented;
  tResultCode result = kcomSuccess;
  // An entry without a format index can still show the setup of the filter as a whole. No names
  // are refreshed in this branch, as the entry has no format to ask about.
  if (m_formatIndexInFilter == kNoFormatIndex) {
    result = m_filter->showSetupDialog(changed);
  } else {
    const CInterfacePtr<IFilter1> filter = filter1();
    if (!filter) return noFilter();
    unsigned before = 0;
    unsigned after = 0;
    // Counted before the dialog opens, to be compared with the count afterwards. With 5 formats
    // before and 6 after, the index may point at another format, so the cached texts are kept;
    // with 5 and 5 they are renewed.
    filter->countSupportedFormats(&before);
    result = filter->showSetupDialog(m_formatIndexInFilter, changed);
    // A dialog that changed the number of formats may have moved this one:
    // the rebuilt list will find it again, so the names stay as they were.
    if (!comFailed(result) && *changed && succeeded(filter->countSupportedFormats(&after)) && after == before) {
      // Emptying these is enough to renew them, since their getters ask the filter again when they
      // find nothing cached.
      m_filterName = CXString();
      m_localizedName = CXString();
      m_extension = CXString();
      m_macType = CXString();
      // The format name has to be fetched here, because getUIName gives out m_formatName for
      // language 0 without asking the filter. A failure replaces the dialog's result and so also
      // skips the list update below.
      result = takeText(
          [&](unsigned short** units) { return filter->getIndSupportedFormat(m_formatIndexInFilter, 0, units); },
          &m_formatName);
    }
  }
  // The owner rebuilds its list only after a change that was carried through without failure, and
  // its result becomes that of the call.
  if (!comFailed(result) && *changed && m_owner) result = m_owner->updateFormatList();
  return result;
}

int CFormatEntry::setUIName(unsigned language, const unsigned short* name) {
  // A null name is taken as an empty text.
  const CXString text = name ? CXString(name) : CXString();
  if (language == 0) {
    m_formatName = text;
  } else {
    // Takes the one localized slot, whatever language was in it. An empty text counts as not
    // cached, so the next getUIName for this language asks the filter if the entry is available.
    m_localizedName = text;
    m_uiNameLanguage = language;
  }
  return 1;
}

// Returns 1 in every case. An empty identifier is the sign that there is none: the entry is
// unavailable, the filter lacks IFilter4, or the call failed.
int CFormatEntry::getIdentifier(CXString* identifier) {
  *identifier = CXString();
  CInterfacePtr<IFilter4> filter;
  if (!available() || !interfaceOf(m_filter, IID_IFilter4, &filter)) return 1;
  if (comFailed(takeText(
          [&](unsigned short** units) { return filter->getIndSupportedFormatIdentifier(m_formatIndexInFilter, units); },
          identifier))) {
    *identifier = CXString();
  }
  return 1;
}

// Defines the interface part's method as a call to the entry's method of the same name. The
// prologue supplies pThis, the entry that the part is embedded in. Accessors that only touch a
// field are written out below instead.
#define FORMAT_ENTRY_FORWARD(Part, name, parameters, arguments) \
  tResultCode CFormatEntry::X##Part::name parameters {          \
    ORVAN_METHOD_PROLOGUE(CFormatEntry, Part);                  \
    return pThis->name arguments;                               \
  }
FORMAT_ENTRY_FORWARD(IFormatEntry, getFilter, (IPlugInModule * *filter), (filter))
FORMAT_ENTRY_FORWARD(IFormatEntry, getUIName, (unsigned int language, unsigned short** name), (language, name))
FORMAT_ENTRY_FORWARD(IFormatEntry, getFilterName, (unsigned int language, unsigned short** name), (language, name))
FORMAT_ENTRY_FORWARD(IFormatEntry, getDefaultExtension, (unsigned short** text), (text))
FORMAT_ENTRY_FORWARD(IFormatEntry, getDefaultMacType, (unsigned short** text), (text))
FORMAT_ENTRY_FORWARD(IFormatEntry, getDefaultMacSignature, (unsigned short** text), (text))
FORMAT_ENTRY_FORWARD(IFormatEntry, setFormatIndexInFilter, (unsigned int index), (index))
FORMAT_ENTRY_FORWARD(IFormatEntry, setActive, (int active), (active))
FORMAT_ENTRY_FORWARD(IFormatEntry, hasSetup, (), ())
FORMAT_ENTRY_FORWARD(IFormatEntry, showSetupDialog, (int* changed), (changed))
#undef FORMAT_ENTRY_FORWARD

tResultCode CFormatEntry::XIFormatEntry::getIndex(unsigned int* index) {
  ORVAN_METHOD_PROLOGUE(CFormatEntry, IFormatEntry);
  *index = pThis->m_index;
  return kcomSuccess;
}
tResultCode CFormatEntry::XIFormatEntry::setIndex(unsigned int index) {
  ORVAN_METHOD_PROLOGUE(CFormatEntry, IFormatEntry);
  pThis->m_index = index;
  return kcomSuccess;
}
// Answers from the stored ID, so it works for an entry without a filter too.
tResultCode CFormatEntry::XIFormatEntry::getFilterClassID(_GUID* classID) {
  ORVAN_METHOD_PROLOGUE(CFormatEntry, IFormatEntry);
  *classID = pThis->m_classID;
  return kcomSuccess;
}
tResultCode CFormatEntry::XIFormatEntry::getFormatIndexInFilter(unsigned int* index) {
  ORVAN_METHOD_PROLOGUE(CFormatEntry, IFormatEntry);
  *index = pThis->m_formatIndexInFilter;
  return kcomSuccess;
}
// Combines the flag with availability. An entry with m_active 1 and no filter answers 0 here but 1
// in getActiveOnly, and the flag counts again once the entry has a usable format index.
tResultCode CFormatEntry::XIFormatEntry::getActive(int* active) {
  ORVAN_METHOD_PROLOGUE(CFormatEntry, IFormatEntry);
  *active = pThis->available() && pThis->m_active ? 1 : 0;
  return kcomSuccess;
}

// Gives the bare flag, whether or not the filter can serve the format.
tResultCode CFormatEntry::XIFormatEntry2::getActiveOnly(int* active) {
  ORVAN_METHOD_PROLOGUE(CFormatEntry, IFormatEntry2);
  *active = pThis->m_active;
  return kcomSuccess;
}
tResultCode CFormatEntry::XIFormatEntry2::getAvailable(int* available) {
  ORVAN_METHOD_PROLOGUE(CFormatEntry, IFormatEntry2);
  *available = pThis->available() ? 1 : 0;
  return kcomSuccess;
}
tResultCode CFormatEntry::XIFormatEntry2::setUIName(unsigned int language, unsigned short* name) {
  ORVAN_METHOD_PROLOGUE(CFormatEntry, IFormatEntry2);
  return comResultOf(pThis->setUIName(language, name));
}
tResultCode CFormatEntry::XIFormatEntry2::getIdentifier(CXString* identifier) {
  ORVAN_METHOD_PROLOGUE(CFormatEntry, IFormatEntry2);
  return comResultOf(pThis->getIdentifier(identifier));
}
