// The services that the filter base class (FilterModule.h) gives derived
// filters: sub-filter calls, assets as files and temporary assets, the
// file-format fields, IPTC in resource forks, XMP packets, folder
// thumbnails and file icons. They rely on the host's filter manager and on
// the resource-fork reader (MacResMgr.h). Those the manager does not
// provide yet answer kcomNotImplemented, so that a filter that relies on
// one fails rather than taking a success that did nothing.

#include "FilterModule.h"

#include <cstring>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ICompoundDocumentFilter.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "MacResMgr.h"
#include "ommMemory.h"
#include "SubFilterClassIDs.h"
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
// The 16 characters of kPacketStart put the opening quote at offset 16; the mark takes 17 to 19
// and the closing quote 20, so this part begins at 21.
constexpr u32 kIDAttribute = 21;
constexpr u32 kIDQuote = 25;
constexpr u32 kIDValue = 26;
// The 24 characters of kPacketID fill offsets 26 to 49.
constexpr u32 kIDClosingQuote = 50;

bool isQuote(u8 c) { return c == '"' || c == '\''; }

// Sets `field` to the UTF-16 form of `text` when the information may set
// it. A failing call answers false.
bool setFieldText(IAssetInformation* info, const _GUID& field, const unsigned short* text) {
  // A field that may not be set gives true with nothing written, so false means that one of the
  // two calls failed.
  int canSet = 0;
  if (info->canSetFieldValue(field, &canSet) != kcomSuccess) return false;
  return !canSet || info->setFieldStringValue(field, const_cast<unsigned short*>(text)) == kcomSuccess;
}

}  // namespace

// Compares the header at fixed offsets instead of parsing it, so a header with an empty begin
// attribute or with other spacing gives 0.
int isXMPPacket(const u8* data, u32 length) {
  // The highest offset read is 50, so at least 51 bytes are needed; this test has to come before
  // the quotes are fetched.
  if (!data || length <= kIDClosingQuote) return 0;
  const u8 beginQuote = data[kBeginQuote];
  const u8 idQuote = data[kIDQuote];
  // Single and double quotes are both accepted, but each attribute must close with the character
  // that opened it.
  return std::memcmp(data, kPacketStart, kBeginQuote) == 0 && isQuote(beginQuote) &&
         std::memcmp(data + kBeginQuote + 1, kByteOrderMark, sizeof kByteOrderMark) == 0 &&
         data[kBeginQuote + 1 + sizeof kByteOrderMark] == beginQuote &&
         std::memcmp(data + kIDAttribute, " id=", 4) == 0 && isQuote(idQuote) &&
         std::memcmp(data + kIDValue, kPacketID, sizeof kPacketID - 1) == 0 && data[kIDClosingQuote] == idQuote;
}

tResultCode CFilterModule::getAssetAsFile(IAssetAccess*, int, int*, osFileSpec*, IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode CFilterModule::callSubFilter(_GUID, IAssetAccess*, int, IAssetInformation*) { return kcomNotImplemented; }

tResultCode CFilterModule::callSubFilterIPTC(IAssetAccess* asset, int write, IAssetInformation* info) {
  return callSubFilter(CLSID_IPTCFilter, asset, write, info);
}

tResultCode CFilterModule::createAssetAccessFromHdl(unsigned char**, IDataStream*, IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode CFilterModule::createAssetAccessFromPtr(void*, const u64&, IDataStream*, IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode CFilterModule::createAssetAccessFromStream(IDataStream*, IDataStream*, IAssetAccess**) {
  return kcomNotImplemented;
}

// On success the caller owns the new handle in *data and must dispose of it; on failure *data is
// null.
tResultCode CFilterModule::getAnpaHdlFromFileRsrc(IAssetAccess* asset, int withHeader, unsigned char*** data) {
  *data = nullptr;
  CMacResFile fork;
  unsigned char** resource = nullptr;
  if (!fork.open(asset, 0) || !fork.get1IndResource("ANPA"_4cc, 0, &resource)) return kcomFailure;
  unsigned char** copy = nullptr;
  // With a header, the copy starts as g_kuiaAnpaHeader and the resource's bytes are appended to
  // it; without one, it is a plain duplicate.
  const bool copied = withHeader ? ummNewHdlFromPtr(g_kuiaAnpaHeader, sizeof g_kuiaAnpaHeader, &copy) &&
                                       ummAppendHdlToHdl(resource, copy)
                                 : ummNewHdlFromHdl(resource, &copy);
  // The result is a separate copy, so the resource can be released here whether or not the copying
  // worked.
  fork.releaseResource(resource);
  if (!copied) {
    // When the append fails, the copy already holds the header, so it is disposed of before
    // leaving.
    ommDisposeHdl(copy);
    return kcomFailure;
  }
  *data = copy;
  return kcomSuccess;
}

// Reads the ANPA data with its header, wraps it in a temporary asset together with the resource
// stream, and lets the IPTC sub-filter write into that. An asset whose ANPA resource cannot be
// read fails at once.
tResultCode CFilterModule::writeAnpaToRsrc(IAssetInformation* info, IAssetAccess* asset) {
  unsigned char** iptc = nullptr;
  if (getAnpaHdlFromFileRsrc(asset, 1, &iptc) != kcomSuccess) return kcomFailure;
  CInterfacePtr<IDataStream> fork;
  getRsrcStream(asset, 1, 1, &fork);
  CInterfacePtr<IAssetAccess> temporary;
  const tResultCode made = createAssetAccessFromHdl(iptc, fork, &temporary);
  // This stays the answer when no temporary asset was made, so the code held in made is not passed
  // on.
  tResultCode result = kcomFailure;
  if (made == kcomSuccess && temporary) {
    CuerSilentScope silent;
    // The sub-filter's answer is the answer: a write that failed must not
    // be reported as done.
    result = callSubFilterIPTC(temporary, 1, info);
  }
  // The temporary asset is made from this handle, so it must outlive the sub-filter call.
  ommDisposeHdl(iptc);
  return result;
}

// An empty text leaves the field's present value alone and counts as success; it does not clear
// the field.
tResultCode CFilterModule::setFieldString(IAssetInformation* info, _GUID field, CXString text) {
  if (text.isEmpty()) return kcomSuccess;
  unsigned short* units = nullptr;
  if (!text.getNewUString(&units)) return kcomFailure;
  const bool set = setFieldText(info, field, units);
  uStringDispose(units);
  return set ? kcomSuccess : kcomFailure;
}

tResultCode CFilterModule::getRsrcStream(IAssetAccess* asset, int mode, int silent, IDataStream** stream) {
  *stream = nullptr;
  // The stream pointer has been cleared by now, so a null asset leaves the caller with a null
  // stream as well as a failure.
  if (!asset) return kcomFailure;
  if (!silent) return asset->getRsrcStream(mode, stream);
  // The scope object has to live until the call below has returned, which is why the silent case
  // has its own return.
  CuerSilentScope silence;
  return asset->getRsrcStream(mode, stream);
}

// Sets two fields in turn. Only the format name decides the result; the identifier is tried even
// after the name failed, and its own failure goes unreported.
tResultCode CFilterModule::setFileFormat(IAssetInformation* info, unsigned formatIndex) {
  tResultCode result = kcomSuccess;
  int canSet = 0;
  if (info->canSetFieldValue(g_fidFileFormat, &canSet) != kcomSuccess) {
    result = kcomFailure;
  } else if (canSet) {
    unsigned short* name = nullptr;
    // A successful call that delivers no name counts as a failure too.
    if (getIndSupportedFormat(formatIndex, 0, &name) != kcomSuccess || !name ||
        info->setFieldStringValue(g_fidFileFormat, name) != kcomSuccess) {
      result = kcomFailure;
    }
    // Reached on success and failure alike, so a name that was fetched but refused by the field is
    // also disposed of.
    uStringDispose(name);
  }

  unsigned short* identifier = nullptr;
  const tFilterFormatEntry* const row = formatAt(formatIndex);
  // The format table comes first. The filter itself is asked only when that table is empty, so a
  // row without an identifier in a filled table leaves the identifier field untouched.
  if (row && row->formatIdentifier && *row->formatIdentifier) {
    uStringNewFromCharString(row->formatIdentifier, &identifier);
  } else if (m_formatCount == 0) {
    void* filter4 = nullptr;
    if (ExternalQueryInterface(IID_IFilter4, &filter4) == kcomSuccess) {
      // The query only tests whether the interface is supported. Its reference is given back at
      // once, because the next call goes through this object and not through the pointer.
      static_cast<IUnknown*>(filter4)->Release();
      getIndSupportedFormatIdentifier(formatIndex, &identifier);
    }
  }
  // With no identifier found, or an empty one, the field keeps its value.
  if (identifier && *identifier) setFieldText(info, g_fidFormatIdentifier, identifier);
  uStringDispose(identifier);
  return result;
}

tResultCode CFilterModule::createEmptyXMPAsset(IAssetAccess**) { return kcomNotImplemented; }

tResultCode CFilterModule::getThumbnailFromThumbsDB(IAssetAccess* folder, IPixmap** thumbnail) {
  // Covers the whole lookup, which ends in kcomFailure whichever step fails.
  CuerSilentScope silent;
  CInterfacePtr<IFilterMgr> manager;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<ICompoundDocumentFilter> filter;
  // The order matters: each step uses the pointer that the one before it obtained, and the first
  // failure stops the chain. *thumbnail is not touched unless the last call is reached.
  if (!m_host || m_host->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&manager)) != kcomSuccess ||
      manager->getModule(CLSID_CompoundDocumentFilter, &module) != kcomSuccess || !module ||
      module->QueryInterface(IID_ICompoundDocumentFilter, reinterpret_cast<void**>(&filter)) != kcomSuccess ||
      filter->getThumbnailFromThumbsDB(folder, thumbnail) != kcomSuccess) {
    return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CFilterModule::getSystemIcon(IAssetAccess*, const char*, const char*, const char*, IPixmap**) {
  return kcomNotImplemented;
}

tResultCode CFilterModule::getFileAssetFromInfo(IAssetAccess*, const char*, const char*, const char*, int*, osFileSpec*,
                                                IAssetAccess**) {
  return kcomNotImplemented;
}
