// CQxpImport (QxpImport.h): registration, the format and field tables,
// the quick tests and the roads by which the fields are read.

#include "QxpImport.h"

#include <algorithm>
#include <iterator>

#include "CInterfacePtr.h"
#include "CQXPDocument.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDOMElement.h"
#include "IDataStream.h"
#include "IMultiPageAssetAccess.h"
#include "IPack.h"
#include "IPixmap.h"
#include "IQXPAssetAccess.h"
#include "IQXPDocument.h"
#include "IQuarkDDSAssetAccess.h"
#include "IReferencedAssets.h"
#include "InterfaceQueries.h"
#include "OrvanModule.h"
#include "QXPUtils.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kWholeLayout = 0xFFFFFFFF;

const tFieldEntry3 kFields[] = {
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidColorNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContainedAssets, 5, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidJobTicketTemplates, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"qxd", 200, "XDOC", "XPR3", "application/qxp"},
    {"xml", 203, "XML ", "MSIE", "text/xml"},
    {"", 201, "", "", "application/qxp"},
    {"qxd", 202, "", "", "application/qxp"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// The page index of a page access; `fallback` when it has none.
unsigned pageIndexOf(IAssetAccess* asset, unsigned fallback) {
  const CInterfacePtr<IMultiPageAssetAccess> page = partOf<IMultiPageAssetAccess>(asset, IID_IMultiPageAssetAccess);
  unsigned index = 0;
  return page && page->getPageIndex(&index) == kcomSuccess ? index : fallback;
}

// A page that a page store cut out of a document: its host is the file.
bool isPageOfDocument(IAssetAccess* asset) {
  if (!partOf<IMultiPageAssetAccess>(asset, IID_IMultiPageAssetAccess)) return false;
  const CInterfacePtr<IAssetAccessInAsset> inAsset = partOf<IAssetAccessInAsset>(asset, IID_IAssetAccessInAsset);
  CInterfacePtr<IAssetAccess> host;
  return inAsset && inAsset->getHostAssetAccess(&host) == kcomSuccess && host && isQXPAsset(host, 0);
}

}  // namespace

CQxpImport::CQxpImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode CQxpImport::initialize(IUnknown* host, IOptions* options) {
  if (!host) return kcomFailure;
  CInterfacePtr<IAssetStoreMgr> manager;
  const tResultCode asked = host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager));
  if (asked != kcomSuccess) return asked;
  m_storeManager = manager;
  return CFilterModule::initialize(host, options);
}

tResultCode CQxpImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, 100, name);
}

tResultCode CQxpImport::showAboutDialog() { return kcomSuccess; }

tResultCode CQxpImport::hasSetup(unsigned formatIndex) {
  return formatIndex == kqxpFormatJobJacket || !canShowUI() ? 1 : 0;
}

tResultCode CQxpImport::showSetupDialog(unsigned, int* changed) {
  CQXPSetupValues settings;
  settings.load(options());
  if (changed) *changed = 0;
  return kcomNotImplemented;
}

void CQxpImport::OnFinalRelease() {
  {
    const CuerSilentScope silent;
    const std::lock_guard<std::mutex> lock(m_keptLock);
    m_kept.clear();
  }
  m_storeManager = nullptr;
  CFilterModule::OnFinalRelease();
}

bool CQxpImport::quickTest(IAssetAccess* asset, unsigned formatIndex, IDOMElement** root) {
  const CuerSilentScope silent;
  if (!asset) return false;
  switch (formatIndex) {
    case kqxpFormatDocument:
      return isQXPAsset(asset, 0);
    case kqxpFormatJobJacket:
      return isJobJacket(asset, root);
    case kqxpFormatPage:
      if (partOf<IQXPAssetAccess>(asset, IID_IQXPAssetAccess)) return isQXPAsset(asset, 1);
      if (partOf<IQuarkDDSAssetAccess>(asset, IID_IQuarkDDSAssetAccess)) {
        return pageIndexOf(asset, kWholeLayout) != kWholeLayout;
      }
      return isPageOfDocument(asset);
    case kqxpFormatServerLayout:
      return partOf<IQuarkDDSAssetAccess>(asset, IID_IQuarkDDSAssetAccess) &&
             partOf<IMultiPageAssetAccess>(asset, IID_IMultiPageAssetAccess) &&
             pageIndexOf(asset, 0) == kWholeLayout;
    default:
      return false;
  }
}

tResultCode CQxpImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (!info) return kcomFailure;
  const CuerSilentScope silent;
  CInterfacePtr<IDOMElement> root;
  if (!quickTest(asset, formatIndex, &root)) return kcomFailure;
  setFileFormat(info, formatIndex);
  if (formatIndex == kqxpFormatJobJacket) {
    getJobJacketInformation(asset, root, info);
    return kcomSuccess;
  }
  CQXPSetupValues settings;
  settings.load(options());
  getInformation(asset, settings, info);
  return kcomSuccess;
}

bool CQxpImport::getInformation(IAssetAccess* asset, const CQXPSetupValues& settings, IAssetInformation* info) {
  if (partOf<IQuarkDDSAssetAccess>(asset, IID_IQuarkDDSAssetAccess)) {
    getServerInformation(asset, settings, info);
    return true;
  }
  if (partOf<IMultiPageAssetAccess>(asset, IID_IMultiPageAssetAccess)) {
    getPageStoreInformation(asset, settings, info);
    return true;
  }
  return getDocumentInformation(asset, settings, info);
}

void CQxpImport::getServerInformation(IAssetAccess* asset, const CQXPSetupValues& settings,
                                      IAssetInformation* info) {
  const CInterfacePtr<IQuarkDDSAssetAccess> server = partOf<IQuarkDDSAssetAccess>(asset, IID_IQuarkDDSAssetAccess);
  CInterfacePtr<IPack> pack;
  if (server->getInformation(&pack) == kcomSuccess && pack) {
    info->setFieldIntegerValue(g_fidNumberOfPages, 1);
    unsigned layout = 0;
    if (server->getLayoutIndex(&layout) != kcomSuccess) layout = 0;
    setQXPInformationFromPack(asset, m_storeManager, pack, layout, pageIndexOf(asset, 0), info);
  }
  getPageStoreText(asset, settings, info);
  getThumbnail(asset, nullptr, info);
}

void CQxpImport::getPageStoreInformation(IAssetAccess* asset, const CQXPSetupValues& settings,
                                         IAssetInformation* info) {
  const CInterfacePtr<IMultiPageAssetAccess> page = partOf<IMultiPageAssetAccess>(asset, IID_IMultiPageAssetAccess);
  info->setFieldIntegerValue(g_fidNumberOfPages, 1);
  double width = 0, height = 0, xResolution = 0, yResolution = 0;
  int colourMode = 0;
  if (page->getImageInformation(&width, &height, &xResolution, &yResolution, &colourMode) == kcomSuccess) {
    info->setFieldRealValue(g_fidWidth, width);
    info->setFieldRealValue(g_fidHeight, height);
    info->setFieldRealValue(g_fidHorizontalResolution, xResolution);
    info->setFieldRealValue(g_fidVerticalResolution, yResolution);
    info->setFieldEnumValue(g_fidColorMode, colourMode);
  }
  getPageStoreText(asset, settings, info);
  CXString text;
  if (canSetField(info, g_fidFontNames) && takeText([&](unsigned short** out) { return page->getFontNames(out); }, &text))
    ::setFieldString(info, g_fidFontNames, text);
  if (m_storeManager && canSetField(info, g_fidContainedAssets) &&
      takeText([&](unsigned short** out) { return page->getImageLinks(out); }, &text))
    setReferencedLinks(asset, m_storeManager, text, info);
  getThumbnail(asset, nullptr, info);
}

void CQxpImport::getPageStoreText(IAssetAccess* asset, const CQXPSetupValues& settings, IAssetInformation* info) {
  const CInterfacePtr<IMultiPageAssetAccess> page = partOf<IMultiPageAssetAccess>(asset, IID_IMultiPageAssetAccess);
  CXString text;
  if (!page || !settings.takesText() || !canSetField(info, g_fidDocumentText) ||
      !takeText([&](unsigned short** out) { return page->getDocumentText(out); }, &text))
    return;
  const unsigned limit = settings.textLimit();
  if (limit != 0 && text.length() > limit) text = text.substring(0, limit);
  ::setFieldString(info, g_fidDocumentText, text);
}

bool CQxpImport::getDocumentInformation(IAssetAccess* asset, const CQXPSetupValues& settings,
                                        IAssetInformation* info) {
  CInterfacePtr<IPack> pack;
  const CInterfacePtr<IQXPAssetAccess> page = partOf<IQXPAssetAccess>(asset, IID_IQXPAssetAccess);
  const CInterfacePtr<IQXPDocument> document = documentOf(asset, 1);
  if (document && page) {
    unsigned layout = 1, pageIndex = 1;
    page->getLayoutIndex(&layout);
    page->getPageIndex(&pageIndex);
    if (document->getPageInformation(layout, pageIndex, settings.addText, settings.textLimit(), &pack) != kcomSuccess)
      pack = nullptr;
  } else if (document && document->getInformation(settings.addText, settings.textLimit(), &pack) != kcomSuccess) {
    pack = nullptr;
  }
  if (pack) {
    setQXPInformationFromPack(asset, m_storeManager, pack, 0, 0, info);
    getThumbnail(asset, document, info);
  } else {
    getThumbnail(asset, nullptr, info);
  }
  getInformationFromRsrc(asset, settings, info);
  return pack != nullptr;
}

CInterfacePtr<IQXPDocument> CQxpImport::documentOf(IAssetAccess* asset, int forInformation) {
  CInterfacePtr<IQXPDocument> document;
  const CInterfacePtr<IQXPAssetAccess> page = partOf<IQXPAssetAccess>(asset, IID_IQXPAssetAccess);
  if (page) {
    if (page->getQXPDocument(&document) != kcomSuccess) document = nullptr;
  } else if (!CQXPDocument::createQXPDocument(asset, m_storeManager, forInformation, &document)) {
    document = nullptr;
  }
  return document;
}

ORVAN_IMPLEMENT_CREATABLE(CQxpImport, CQxpImport::guid, "Orvan.Filter.QuarkXPress.1", "Orvan QuarkXPress Filter", 1,
                          kFilterCategories)
