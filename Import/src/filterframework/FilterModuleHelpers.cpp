// The services that the filter base class (FilterModule.h) gives derived
// filters: sub-filter calls, assets as files and temporary assets, the
// file-format fields, IPTC in resource forks, XMP packets, folder
// thumbnails and file icons. They rely on the host's filter and asset-store
// managers and on the resource-fork reader (MacResMgr.h). File icons come
// from the desktop's icon theme through the MIME type of the file type
// (SystemFileIcons.h).

#include "FilterModule.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "comsComponentsFactory.h"
#include "FieldIdentifiers.h"
#include "FileIdentity.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "ICompoundDocumentFilter.h"
#include "IDataStream.h"
#include "IFieldSupport.h"
#include "IFilterMgr.h"
#include "IFormatEntry.h"
#include "IMultiTypeAsset.h"
#include "IPlugInModule.h"
#include "MacResMgr.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "SubFilterClassIDs.h"
#include "SystemFileIcons.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

constexpr char kPacketStart[] = "<?xpacket begin=";
constexpr char kPacketID[] = "W5M0MpCehiHzreSzNTczkc9d";
constexpr u8 kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
// Where the header's parts lie: the quote of the begin attribute, the
// mark, " id=", the id's quote, the id and its closing quote.
constexpr u32 kBeginQuote = 16;
constexpr u32 kIDAttribute = 21;
constexpr u32 kIDQuote = 25;
constexpr u32 kIDValue = 26;
constexpr u32 kIDClosingQuote = 50;

// A format entry's index in its filter when it has none.
constexpr unsigned kNoFormatIndex = 0xFFFFFFFF;

bool isQuote(u8 c) { return c == '"' || c == '\''; }

// Interface `iid` of `object` into *out, with one reference.
template <class tInterface>
bool interfaceOf(IUnknown* object, const _GUID& iid, tInterface** out) {
  return object && object->QueryInterface(iid, reinterpret_cast<void**>(out)) == kcomSuccess && *out;
}

// The host's asset-store manager into *manager, with one reference.
bool assetStoreMgrOf(IUnknown* host, IAssetStoreMgr** manager) {
  *manager = nullptr;
  return host && host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(manager)) == kcomSuccess &&
         *manager;
}

// Hands out the path and the access of `file`: false when either is asked
// for and cannot be had.
bool handOutFile(IUnixFileAssetAccess* file, osFileSpec* path, IAssetAccess** fileAsset) {
  if (path) {
    unsigned short* pathname = nullptr;
    if (file->getPathname(&pathname) != kcomSuccess || !pathname) return false;
    *path = osFileSpec(CXString(pathname));
    uStringDispose(pathname);
  }
  return !fileAsset || file->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(fileAsset)) == kcomSuccess;
}

// A temporary asset from the host's asset-store manager, named `kind`, over
// `data` (null: an empty asset) with `resourceFork` (may be null) and the
// file-name extension `extension` (may be null).
tResultCode newTempAsset(IUnknown* host, const char* kind, IDataStream* data, IDataStream* resourceFork,
                         unsigned short* extension, IAssetAccess** asset) {
  *asset = nullptr;
  CInterfacePtr<IAssetStoreMgr> manager;
  unsigned short* name = nullptr;
  if (!assetStoreMgrOf(host, &manager) || uStringNewFromCharString(kind, &name) != 0) {
    return kcomFailure;
  }
  const tResultCode made = manager->createTempAssetAccessFromData(&name, data, resourceFork, nullptr, nullptr,
                                                                  extension ? &extension : nullptr, nullptr,
                                                                  nullptr, asset);
  uStringDispose(name);
  if (made == kcomSuccess && *asset) return kcomSuccess;
  if (*asset) (*asset)->Release();
  *asset = nullptr;
  return kcomFailure;
}

// The information source of a sink while sub-filters fill it: the
// sub-filter is marked as the source before its first call, and the sink's
// own source comes back when the calls are over, so that values the caller
// sets afterwards are not credited to the sub-filter.
class CSubFilterSource {
 public:
  explicit CSubFilterSource(IAssetInformation* info) : m_info(info) {}
  ~CSubFilterSource() {
    if (m_sourceWithGetter) {
      m_sourceWithGetter->setInformationSource(m_saved, m_savedFields);
    } else if (m_source) {
      m_source->setInformationSource(NULL_GUID, nullptr);
    }
  }
  CSubFilterSource(const CSubFilterSource&) = delete;
  CSubFilterSource& operator=(const CSubFilterSource&) = delete;

  void attach(const _GUID& classID, IFieldSupport* fields) {
    if (m_attached) return;
    m_attached = true;
    if (interfaceOf(m_info, IID_IAssetInformationSrc2, &m_sourceWithGetter)) {
      m_sourceWithGetter->getInformationSource(&m_saved, &m_savedFields);
      m_sourceWithGetter->setInformationSource(classID, fields);
    } else if (interfaceOf(m_info, IID_IAssetInformationSrc, &m_source)) {
      m_source->setInformationSource(classID, fields);
    }
  }

 private:
  IAssetInformation* const m_info;
  bool m_attached = false;
  CInterfacePtr<IAssetInformationSrc2> m_sourceWithGetter;
  CInterfacePtr<IAssetInformationSrc> m_source;
  _GUID m_saved = NULL_GUID;
  CInterfacePtr<IFieldSupport> m_savedFields;
};

enum class tEntryMatch { kOther, kMatch, kBroken };

// Whether entry `position` of `manager` is an active format of the filter
// `classID`; when it is, its filter and format index in that filter.
// kBroken when the entry or its filter cannot be read.
tEntryMatch matchEntry(IFilterMgr* manager, unsigned position, const _GUID& classID, IPlugInModule** module,
                       IFilter1** filter, unsigned* formatIndex) {
  CInterfacePtr<IFormatEntry> entry;
  int active = 0;
  _GUID entryClassID = NULL_GUID;
  if (manager->getIndFormatEntry(position, &entry) != kcomSuccess || !entry ||
      entry->getActive(&active) != kcomSuccess || entry->getFilterClassID(&entryClassID) != kcomSuccess ||
      entry->getFormatIndexInFilter(formatIndex) != kcomSuccess) {
    return tEntryMatch::kBroken;
  }
  if (!active || entryClassID != classID || *formatIndex == kNoFormatIndex) return tEntryMatch::kOther;
  if (entry->getFilter(module) != kcomSuccess || !interfaceOf(*module, IID_IFilter1, filter)) {
    return tEntryMatch::kBroken;
  }
  return tEntryMatch::kMatch;
}

// One read or write by a sub-filter, in the richest form it offers. Its
// exception is its own failure and must not end the caller's filter.
tResultCode runSubFilter(IPlugInModule* module, IFilter1* filter, unsigned formatIndex, int write, IAssetAccess* asset,
                         IAssetInformation* info) {
  try {
    CInterfacePtr<ISubFilter> subFilter;
    CInterfacePtr<IFilter3> filter3;
    const bool isSubFilter = interfaceOf(module, IID_ISubFilter, &subFilter);
    if (!write) {
      return isSubFilter ? subFilter->readAssetInformation(asset, formatIndex, info)
                         : filter->readAssetInformation(asset, formatIndex, info);
    }
    if (isSubFilter) return subFilter->writeAssetInformation(info, formatIndex, asset);
    if (interfaceOf(module, IID_IFilter3, &filter3)) return filter3->writeAssetInformation(info, formatIndex, asset);
    return filter->writeAssetInformation(info, asset);
  } catch (...) {
    return kcomFailure;
  }
}

}  // namespace

int isXMPPacket(const u8* data, u32 length) {
  if (!data || length <= kIDClosingQuote) return 0;
  const u8 beginQuote = data[kBeginQuote];
  const u8 idQuote = data[kIDQuote];
  return std::memcmp(data, kPacketStart, kBeginQuote) == 0 && isQuote(beginQuote) &&
         std::memcmp(data + kBeginQuote + 1, kByteOrderMark, sizeof kByteOrderMark) == 0 &&
         data[kBeginQuote + 1 + sizeof kByteOrderMark] == beginQuote &&
         std::memcmp(data + kIDAttribute, " id=", 4) == 0 && isQuote(idQuote) &&
         std::memcmp(data + kIDValue, kPacketID, sizeof kPacketID - 1) == 0 && data[kIDClosingQuote] == idQuote;
}

tResultCode CFilterModule::getAssetAsFile(IAssetAccess* asset, int allowCopy, int* isTemporary, osFileSpec* path,
                                          IAssetAccess** fileAsset) {
  if (!asset) return kcomFailure;
  CInterfacePtr<IMultiTypeAsset> multiType;
  const bool isMultiType = interfaceOf(asset, IID_IMultiTypeAsset, &multiType);
  // Without a copy only a file already behind the asset will do, and only
  // the original of an asset the filter manager handed in can be one.
  CInterfacePtr<IAssetAccess> original;
  if (!allowCopy) {
    if (!isMultiType || multiType->getOriginalAsset(&original) != kcomSuccess || !original) return kcomFailure;
    asset = original;
  }
  CInterfacePtr<IUnixFileAssetAccess> file;
  CInterfacePtr<IAssetAccess> copy;
  // A multi-type asset makes its own copies and keeps them as long as it
  // lives; a second copy here would only be one more file to delete.
  if (!unixFileOfAsset(asset, &file) && allowCopy && !isMultiType) {
    CInterfacePtr<IAssetStoreMgr> manager;
    if (assetStoreMgrOf(m_host, &manager) &&
        manager->createTempAssetAccessCopy(asset, IID_IUnixFileAssetAccess, &copy) == kcomSuccess && copy) {
      unixFileOfAsset(copy, &file);
    }
  }
  if (!file || !handOutFile(file, path, fileAsset)) {
    // A copy the caller cannot use would otherwise be left on disk.
    if (copy) {
      CuerSilentScope silent;
      copy->deleteAsset();
    }
    return kcomFailure;
  }
  if (isTemporary) *isTemporary = copy ? 1 : 0;
  return kcomSuccess;
}

bool CFilterModule::pathOfFileAsset(IAssetAccess* asset, osFileSpec* path) { return filePathOfAsset(asset, path); }

CInterfacePtr<IDataStream> CFilterModule::dataStreamOf(IAssetAccess* asset, int mode) {
  CInterfacePtr<IDataStream> stream;
  CuerSilentScope silent;
  if (!asset || asset->getDataStream(mode, &stream) != kcomSuccess) return CInterfacePtr<IDataStream>();
  return stream;
}

tResultCode CFilterModule::callSubFilter(_GUID classID, IAssetAccess* asset, int write, IAssetInformation* info) {
  // A sub-filter that is missing or fails is an ordinary answer for the
  // caller, not an error to show.
  CuerSilentScope silent;
  CInterfacePtr<IFilterMgr> manager;
  unsigned count = 0;
  if (!interfaceOf(m_host, IID_IFilterMgr, &manager) || manager->countFormatEntries(&count) != kcomSuccess) {
    return kcomFailure;
  }
  CSubFilterSource source(info);
  bool called = false;
  for (unsigned position = 0; position < count; ++position) {
    CInterfacePtr<IPlugInModule> module;
    CInterfacePtr<IFilter1> filter;
    unsigned formatIndex = kNoFormatIndex;
    const tEntryMatch match = matchEntry(manager, position, classID, &module, &filter, &formatIndex);
    if (match == tEntryMatch::kBroken) return kcomFailure;
    if (match == tEntryMatch::kOther) continue;
    CInterfacePtr<IFieldSupport> fields;
    interfaceOf(module, IID_IFieldSupport, &fields);
    source.attach(classID, fields);
    if (runSubFilter(module, filter, formatIndex, write, asset, info) == kcomSuccess) called = true;
  }
  return called ? kcomSuccess : kcomFailure;
}

tResultCode CFilterModule::callSubFilterIPTC(IAssetAccess* asset, int write, IAssetInformation* info) {
  return callSubFilter(CLSID_IPTCFilter, asset, write, info);
}

tResultCode CFilterModule::createAssetAccessFromHdl(unsigned char** data, IDataStream* resourceFork,
                                                    IAssetAccess** asset) {
  *asset = nullptr;
  if (!data) return kcomFailure;
  const CommHdlLock locked(data);
  const u64 size = ommGetHdlSize(data);
  return createAssetAccessFromPtr(*data, size, resourceFork, asset);
}

tResultCode CFilterModule::createAssetAccessFromPtr(void* data, const u64& size, IDataStream* resourceFork,
                                                    IAssetAccess** asset) {
  *asset = nullptr;
  CInterfacePtr<IDataStream> copy;
  if ((!data && size) || createMemoryStreamInstance(&copy) != kcomSuccess ||
      (size && copy->write(data, size) != kcomSuccess) || copy->setPos(0) != kcomSuccess) {
    return kcomFailure;
  }
  return newTempAsset(m_host, "VlmPtr", copy, resourceFork, nullptr, asset);
}

tResultCode CFilterModule::createAssetAccessFromStream(IDataStream* data, IDataStream* resourceFork,
                                                       IAssetAccess** asset) {
  *asset = nullptr;
  if (!data || data->setPos(0) != kcomSuccess) return kcomFailure;
  return newTempAsset(m_host, "VlmStream", data, resourceFork, nullptr, asset);
}

tResultCode CFilterModule::getAnpaHdlFromFileRsrc(IAssetAccess* asset, int withHeader, unsigned char*** data) {
  *data = nullptr;
  CMacResFile fork;
  unsigned char** resource = nullptr;
  if (!fork.open(asset, 0) || !fork.get1IndResource("ANPA"_4cc, 0, &resource)) return kcomFailure;
  unsigned char** copy = nullptr;
  const bool copied = withHeader ? ummNewHdlFromPtr(g_kuiaAnpaHeader, sizeof g_kuiaAnpaHeader, &copy) &&
                                       ummAppendHdlToHdl(resource, copy)
                                 : ummNewHdlFromHdl(resource, &copy);
  fork.releaseResource(resource);
  if (!copied) {
    ommDisposeHdl(copy);
    return kcomFailure;
  }
  *data = copy;
  return kcomSuccess;
}

tResultCode CFilterModule::writeAnpaToRsrc(IAssetInformation* info, IAssetAccess* asset) {
  unsigned char** iptc = nullptr;
  if (getAnpaHdlFromFileRsrc(asset, 1, &iptc) != kcomSuccess) return kcomFailure;
  CInterfacePtr<IDataStream> fork;
  getRsrcStream(asset, 1, 1, &fork);
  CInterfacePtr<IAssetAccess> temporary;
  const tResultCode made = createAssetAccessFromHdl(iptc, fork, &temporary);
  tResultCode result = kcomFailure;
  if (made == kcomSuccess && temporary) {
    CuerSilentScope silent;
    // The sub-filter's answer is the answer: a write that failed must not
    // be reported as done.
    result = callSubFilterIPTC(temporary, 1, info);
  }
  ommDisposeHdl(iptc);
  return result;
}

tResultCode CFilterModule::setFieldString(IAssetInformation* info, _GUID field, CXString text) {
  return setFieldStringValue(info, field, text) ? kcomSuccess : kcomFailure;
}

tResultCode CFilterModule::getRsrcStream(IAssetAccess* asset, int mode, int silent, IDataStream** stream) {
  *stream = nullptr;
  if (!asset) return kcomFailure;
  if (!silent) return asset->getRsrcStream(mode, stream);
  CuerSilentScope silence;
  return asset->getRsrcStream(mode, stream);
}

tResultCode CFilterModule::setFileFormat(IAssetInformation* info, unsigned formatIndex) {
  tResultCode result = kcomSuccess;
  int canSet = 0;
  if (info->canSetFieldValue(g_fidFileFormat, &canSet) != kcomSuccess) {
    result = kcomFailure;
  } else if (canSet) {
    unsigned short* name = nullptr;
    if (getIndSupportedFormat(formatIndex, 0, &name) != kcomSuccess || !name ||
        info->setFieldStringValue(g_fidFileFormat, name) != kcomSuccess) {
      result = kcomFailure;
    }
    uStringDispose(name);
  }

  unsigned short* identifier = nullptr;
  const tFilterFormatEntry* const row = formatAt(formatIndex);
  if (row && row->formatIdentifier && *row->formatIdentifier) {
    uStringNewFromCharString(row->formatIdentifier, &identifier);
  } else if (m_formatCount == 0) {
    void* filter4 = nullptr;
    if (ExternalQueryInterface(IID_IFilter4, &filter4) == kcomSuccess) {
      static_cast<IUnknown*>(filter4)->Release();
      getIndSupportedFormatIdentifier(formatIndex, &identifier);
    }
  }
  if (identifier) setFieldStringValue(info, g_fidFormatIdentifier, CXString(identifier));
  uStringDispose(identifier);
  return result;
}

tResultCode CFilterModule::createEmptyXMPAsset(IAssetAccess** asset) {
  return createAssetAccessFromPtr(const_cast<char*>(g_kEmptyXMPPacket), kEmptyXMPPacketSize, nullptr, asset);
}

tResultCode CFilterModule::getThumbnailFromThumbsDB(IAssetAccess* folder, IPixmap** thumbnail) {
  CuerSilentScope silent;
  CInterfacePtr<IFilterMgr> manager;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<ICompoundDocumentFilter> filter;
  if (!m_host || m_host->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&manager)) != kcomSuccess ||
      manager->getModule(CLSID_CompoundDocumentFilter, &module) != kcomSuccess || !module ||
      module->QueryInterface(IID_ICompoundDocumentFilter, reinterpret_cast<void**>(&filter)) != kcomSuccess ||
      filter->getThumbnailFromThumbsDB(folder, thumbnail) != kcomSuccess) {
    return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CFilterModule::getSystemIcon(IAssetAccess* asset, const char* extension, const char* macType, const char*,
                                         IPixmap** icon) {
  if (!icon) return kcomFailure;
  *icon = nullptr;
  std::string ending = extension ? extension : "";
  unsigned short* own = nullptr;
  if (asset && asset->getFileNameExtension(&own) == kcomSuccess && own && *own) {
    ending = CXString(own).getUTF8String();
  }
  uStringDispose(own);
  CSystemFileIcons& icons = CSystemFileIcons::shared();
  return icons.drawIcon(icons.mimeTypeOf(ending, formatIdentifierOf(ending, macType ? macType : "")),
                        kSystemIconSize, icon);
}

std::string CFilterModule::formatIdentifierOf(const std::string& extension, const std::string& macType) const {
  const auto identifierOf = [](const tFilterFormatEntry& row) {
    return std::string(row.formatIdentifier ? row.formatIdentifier : "");
  };
  const auto sameText = [](const std::string& a, const char* b) { return b && *b && strcasecmp(a.c_str(), b) == 0; };
  const auto hasExtension = [&](const char* extensions) {
    // Alternatives are joined by "/".
    std::string rest = extensions ? extensions : "";
    for (size_t at = 0; at <= rest.size();) {
      const size_t end = std::min(rest.find('/', at), rest.size());
      if (!extension.empty() && sameText(extension, rest.substr(at, end - at).c_str())) return true;
      at = end + 1;
    }
    return false;
  };
  for (u64 row = 0; row < m_formatCount; ++row) {
    if (hasExtension(m_formats[row].extension)) return identifierOf(m_formats[row]);
  }
  for (u64 row = 0; row < m_formatCount; ++row) {
    if (!macType.empty() && macType == m_formats[row].macType) return identifierOf(m_formats[row]);
  }
  return {};
}

tResultCode CFilterModule::getFileAssetFromInfo(IAssetAccess* asset, const char* extension, const char*, const char*,
                                                int* isTemporary, osFileSpec* path, IAssetAccess** fileAsset) {
  if (isTemporary) *isTemporary = 0;
  if (asset && getAssetAsFile(asset, 0, nullptr, path, fileAsset) == kcomSuccess) return kcomSuccess;
  unsigned short* ending = nullptr;
  if (asset && (asset->getFileNameExtension(&ending) != kcomSuccess || (ending && !*ending))) {
    uStringDispose(ending);
    ending = nullptr;
  }
  if (!ending && extension && *extension && uStringNewFromCharString(extension, &ending) != 0) ending = nullptr;
  if (!ending) return kcomFailure;
  CInterfacePtr<IAssetAccess> placeholder;
  const tResultCode made = newTempAsset(m_host, "VlmFilter", nullptr, nullptr, ending, &placeholder);
  uStringDispose(ending);
  if (made != kcomSuccess) return made;
  return getAssetAsFile(placeholder, 1, isTemporary, path, fileAsset);
}
