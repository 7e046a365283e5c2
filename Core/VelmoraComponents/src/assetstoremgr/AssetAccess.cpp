// The in-memory asset access and its empty parser (AssetAccess.h).

#include "assetstoremgr/AssetAccess.h"

#include "ModuleIdentity.h"
#include "StreamDataHandles.h"
#include "common/ComponentCalls.h"
#include "uStringUtils.h"

namespace {

// A new copy of a given text for the caller; 0x80000001 when none was
// given.
template <class tGiven>
tResultCode giveText(const tGiven& given, unsigned short** out) {
  if (!given.given) return kcomNotImplemented;
  return given.text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

template <class tGiven>
void take(unsigned short** text, tGiven* given) {
  given->given = text != nullptr;
  if (text) given->text = CXString(*text);
}

template <class tGiven>
void take(unsigned int* date, tGiven* given) {
  given->given = date != nullptr;
  if (date) given->value = *date;
}

// `held` with a reference for the caller; 0x80000001 when nothing is held.
tResultCode give(IDataStream* held, IDataStream** stream) {
  if (!held) return kcomNotImplemented;
  held->AddRef();
  *stream = held;
  return kcomSuccess;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CAssetAccess, IAssetAccess)

CAssetAccess::CAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

CAssetAccess::~CAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void CAssetAccess::OnFinalRelease() {
  m_data = nullptr;
  m_resource = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CAssetAccess::initFromData(unsigned short** name, IDataStream* data, IDataStream* resource,
                                       unsigned short** macType, unsigned short** macCreator,
                                       unsigned short** extension, unsigned int* created, unsigned int* modified) {
  m_data = data;
  m_resource = resource;
  take(name, &m_name);
  take(macType, &m_macType);
  take(macCreator, &m_macCreator);
  take(extension, &m_extension);
  take(created, &m_created);
  take(modified, &m_modified);
  return kcomSuccess;
}

tResultCode CAssetAccess::getNameInContainer(unsigned short** name) { return giveText(m_name, name); }

tResultCode CAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  if (!m_macType.given || !m_macCreator.given) return kcomNotImplemented;
  const tResultCode typed = giveText(m_macType, type);
  if (comFailed(typed)) return typed;
  const tResultCode created = giveText(m_macCreator, creator);
  if (comFailed(created)) {
    uStringDispose(*type);
    *type = nullptr;
  }
  return created;
}

tResultCode CAssetAccess::getFileNameExtension(unsigned short** extension) { return giveText(m_extension, extension); }

int CAssetAccess::hasDataStream() { return m_data ? 0 : 1; }

tResultCode CAssetAccess::getDataStream(int, IDataStream** stream) { return give(m_data, stream); }

tResultCode CAssetAccess::getRsrcStream(int, IDataStream** stream) { return give(m_resource, stream); }

tResultCode CAssetAccess::openAssetParser(IAssetParser** parser) {
  CAssetParser* const made = new (std::nothrow) CAssetParser;
  if (!made) {
    uerNoError(kgdbErrCannotAllocate);
    return kcomFailure;
  }
  const tResultCode result = made->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(parser));
  made->ExternalRelease();
  return result;
}

tResultCode CAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  CInterfacePtr<IDataStream> stream;
  if (other && !comFailed(other->getDataStream(0, &stream)) && stream && stream == m_data) *same = 1;
  return kcomSuccess;
}

tResultCode CAssetAccess::copyFrom(IAssetAccess* source) {
  typedef tResultCode (IAssetAccess::*tStreamGetter)(int, IDataStream**);
  for (const tStreamGetter getter : {&IAssetAccess::getDataStream, &IAssetAccess::getRsrcStream}) {
    CInterfacePtr<IDataStream> from, to;
    tResultCode result = (source->*getter)(0, &from);
    if (!comFailed(result)) result = (m_xIAssetAccess.*getter)(1, &to);
    if (!comFailed(result) && !copyStream(from, to)) result = kcomFailure;
    if (comFailed(result)) return result;
  }
  return kcomSuccess;
}

tResultCode CAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  if (!m_created.given || !m_modified.given) return kcomNotImplemented;
  *created = m_created.value;
  *modified = m_modified.value;
  return kcomSuccess;
}

#define ASSET_ACCESS_FORWARD(name, parameters, arguments)    \
  tResultCode CAssetAccess::XIAssetAccess::name parameters { \
    ORVAN_METHOD_PROLOGUE(CAssetAccess, IAssetAccess);       \
    return pThis->name arguments;                            \
  }
ASSET_ACCESS_FORWARD(getNameInContainer, (unsigned short** name), (name))
ASSET_ACCESS_FORWARD(getMacFileInfo, (unsigned short** type, unsigned short** creator), (type, creator))
ASSET_ACCESS_FORWARD(getFileNameExtension, (unsigned short** extension), (extension))
ASSET_ACCESS_FORWARD(getDataStream, (int mode, IDataStream** stream), (mode, stream))
ASSET_ACCESS_FORWARD(openAssetParser, (IAssetParser * *parser), (parser))
ASSET_ACCESS_FORWARD(isSameAsset, (IAssetAccess * other, int* same), (other, same))
ASSET_ACCESS_FORWARD(copyFrom, (IAssetAccess * source), (source))
ASSET_ACCESS_FORWARD(getRsrcStream, (int mode, IDataStream** stream), (mode, stream))
ASSET_ACCESS_FORWARD(getAssetDates, (unsigned int* created, unsigned int* modified), (created, modified))
#undef ASSET_ACCESS_FORWARD

int CAssetAccess::XIAssetAccess::hasDataStream() {
  ORVAN_METHOD_PROLOGUE(CAssetAccess, IAssetAccess);
  return pThis->hasDataStream();
}

// What an access over held data cannot do.
tResultCode CAssetAccess::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
tResultCode CAssetAccess::XIAssetAccess::getContainer(IAssetAccess**) { return kcomNotImplemented; }
tResultCode CAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CAssetAccess::XIAssetAccess::showInContainer() { return kcomNotImplemented; }
tResultCode CAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}

ORVAN_BEGIN_INTERFACE_MAP(CAssetParser, COrvanTarget)
ORVAN_INTERFACE_PART(CAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CAssetParser, IAssetParser)

CAssetParser::CAssetParser() { increaseModuleUsage(__FILE__, __LINE__); }

CAssetParser::~CAssetParser() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess**, _GUID*) { return 1; }
