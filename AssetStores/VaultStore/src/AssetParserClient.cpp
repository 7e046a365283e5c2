// CAssetParserClient (AssetParserClient.h): the entries decoded against
// the previous one, each made a vault access.

#include "AssetParserClient.h"

#include <new>

#include "CByteReader.h"
#include "ModuleIdentity.h"
#include "VaultAssetAccess.h"
#include "VaultErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CAssetParserClient, COrvanTarget)
ORVAN_INTERFACE_PART(CAssetParserClient, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CAssetParserClient, IAssetParser)

CAssetParserClient::CAssetParserClient() { increaseModuleUsage(__FILE__, __LINE__); }

CAssetParserClient::~CAssetParserClient() { decreaseModuleUsage(__FILE__, __LINE__); }

void CAssetParserClient::OnFinalRelease() {
  m_stream = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CAssetParserClient::createInstance(const CVaultClient& client, IDataStream* listing, IAssetParser** out) {
  *out = nullptr;
  CAssetParserClient* parser = new (std::nothrow) CAssetParserClient;
  if (!parser) return vaultLibraryError(kvLibErrOutOfMemory);
  const bool ok = parser->initialize(client, listing) &&
                  parser->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(out)) == kcomSuccess;
  parser->ExternalRelease();
  return ok ? 1 : 0;
}

int CAssetParserClient::initialize(const CVaultClient& client, IDataStream* listing) {
  m_client = client;
  m_stream = listing;
  return 1;
}

tResultCode CAssetParserClient::getNextString(std::string* text) {
  unsigned char header[4] = {};
  const tResultCode read = m_stream->read(header, sizeof header);
  if (read < 0) return read;
  CByteReader fields(header, sizeof header);
  const size_t prefix = fields.readU8(), suffix = fields.readU8(), middle = fields.readBE16();
  if (prefix == 0 && suffix == 0 && middle == 0) return 1;
  // The shared parts come from the previous text, so they cannot be longer
  // than it.
  if (prefix > m_previous.size() || suffix > m_previous.size()) {
    vaultLibraryError(kvLibErrRefused);
    return kcomFailure;
  }
  std::string decoded(prefix + middle + suffix, '\0');
  decoded.replace(0, prefix, m_previous, 0, prefix);
  const tResultCode body = middle ? m_stream->read(decoded.data() + prefix, middle) : kcomSuccess;
  decoded.replace(prefix + middle, suffix, m_previous, m_previous.size() - suffix, suffix);
  m_previous = decoded;
  if (body < 0) return body;
  *text = decoded;
  return kcomSuccess;
}

tResultCode CAssetParserClient::getNextRelatedAsset(IAssetAccess** out, _GUID* relation) {
  *out = nullptr;
  std::string text;
  const tResultCode next = getNextString(&text);
  if (next != kcomSuccess) return next;
  tVaultItemNames names;
  names.server = m_client.getServerName();
  names.alternateServer = m_client.getAlternateServerName();
  names.user = m_client.getUserName();
  names.exclusiveSubDir = m_client.getExclusiveSubDirName();
  names.subDir = m_client.getSubDirName();
  names.assetName = m_client.getAssetName();
  names.subAssetDir = m_client.getSubAssetDir();
  const CXString entry(text.substr(1).c_str());
  if (!text.empty() && text[0] == 'A') {
    if (names.assetName.isEmpty())
      names.assetName = entry;
    else
      names.subAssetName = entry;
  } else if (names.assetName.isEmpty()) {
    names.subDir = entry;
  } else {
    names.subAssetDir = names.subAssetDir.isEmpty() ? entry : names.subAssetDir + "/" + entry;
  }
  *relation = ID_AssetRelationContains;
  CInterfacePtr<IRemoteModule> remoteModule;
  CInterfacePtr<IOptions> options;
  if (!m_client.getIRemoteModule(&remoteModule) || !m_client.getIOptions(&options)) return kcomFailure;
  return CVault_StoreAssetAccess::createAssetAccess(remoteModule, options, names, 0, 0, out, 1);
}

tResultCode CAssetParserClient::XIAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(CAssetParserClient, IAssetParser);
  return pThis->getNextRelatedAsset(asset, relation);
}
