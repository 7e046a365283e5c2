// A QuarkXPress project on a document server: upload and delete, the
// project information and the layout and page questions answered from
// it, page output and text.

#include "QuarkDDSDocument.h"

#include <new>
#include <string>
#include <vector>

#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IDOMDocument.h"
#include "CPNGPixmap.h"
#include "IDataStream.h"
#include "QXPUtils.h"
#include "QuarkDDSExchange.h"
#include "QuarkDDSInformation.h"
#include "QuarkDDSParameters.h"
#include "QuarkDDSQuery.h"
#include "QuarkDDSText.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
// The largest project the upload's length can announce.
constexpr u64 kLargestUpload = 0xFFFFFFFEull;

struct tFormatRow {
  const char* path;
  int pageRule;  // 0: page must be 0; 1: page must not be 0; 2: any page
  bool scale;
};

const tFormatRow kFormats[] = {
    {"/qxpdoc/", 0, false}, {"/jpeg/", 1, true},  {"/png/", 1, true},  {"/eps/", 1, false},
    {"/postscript/", 2, false}, {"/pdf/", 2, false}, {"/raw/", 2, false}, {"/qxpr/", 2, false},
};

void appendNumber(const char* name, unsigned value, CXString* query) {
  if (value) appendHTTPParameter((std::string(name) + "=" + std::to_string(value)).c_str(), query);
}

}  // namespace

CQuarkDDSDocument::~CQuarkDDSDocument() { close(); }

void CQuarkDDSDocument::OnFinalRelease() {
  close();
  COrvanTarget::OnFinalRelease();
}

int CQuarkDDSDocument::initialize(const CXString& server, IAssetAccess* file) {
  close();
  m_server = server;
  if (server.isEmpty()) return 0;
  int qcd = 0;
  if (!isQXPAsset(file, 1, nullptr, &qcd)) return 0;
  m_isQCD = qcd ? 1 : 0;
  CURL* url = new (std::nothrow) CURL(m_options, CXString("http://") + server);
  if (!url) return uerNoError(kOutOfMemory);
  m_serverURL = PtrReference<CURL>(url);
  {
    // The version only chooses how text is asked for; a server that does
    // not tell it is still used.
    const CuerSilentScope silent;
    getServerInfo();
  }
  uerResetError();
  if (addFile(file)) return 1;
  m_serverURL = nullptr;
  return 0;
}

int CQuarkDDSDocument::getServerInfo() {
  u32 version = 0;
  if (!readQuarkDDSServerVersion(m_serverURL, &version)) return 0;
  m_serverVersion = version;
  return 1;
}

int CQuarkDDSDocument::addFile(IAssetAccess* file) {
  if (!m_serverURL) return 0;
  CInterfacePtr<IDataStream> data;
  u64 size = 0;
  if (!file || file->getDataStream(0, &data) != kcomSuccess || !data || data->getSize(&size) != kcomSuccess ||
      size > kLargestUpload)
    return 0;
  _GUID id = {};
  COrvanCOM com;
  if (com.CoCreateGuid(&id) != kcomSuccess) return 0;
  CXString name(id);
  name.toUpper();
  m_documentName = name + (m_isQCD ? ".qcd" : ".qxd");
  bool sent = false;
  if (runQuarkDDSExchange(m_serverURL, kQuarkDDSPost, CXString("/addfile/") + m_documentName, data, nullptr, &sent))
    return 1;
  // Once the upload went out the server may hold the project even though
  // its answer failed or never came; nothing else would ever delete it.
  if (sent) deleteUpload();
  return 0;
}

void CQuarkDDSDocument::close() {
  if (m_serverURL && !m_documentName.isEmpty()) deleteUpload();
  m_serverURL = nullptr;
}

void CQuarkDDSDocument::deleteUpload() {
  // The answer to a delete is not checked: the upload is gone either way
  // as far as this object is concerned, and the caller keeps the error of
  // what failed before.
  const CuerPendingErrorScope keep;
  runQuarkDDSExchange(m_serverURL, kQuarkDDSPost, CXString("/delete/") + m_documentName, nullptr, nullptr);
}

bool CQuarkDDSDocument::projectPath(const char* prefix, CXString* path) const {
  if (!m_serverURL || m_documentName.isEmpty()) return false;
  *path = CXString(prefix) + (m_isQCD ? "qcd/" : "") + m_documentName;
  return true;
}

int CQuarkDDSDocument::getPageInformationLocal(unsigned layout, unsigned page, int project, IPack** out) {
  *out = nullptr;
  CXString target, query;
  if (!projectPath(project ? "/getprojinfo/" : "/getdocinfo/", &target)) return 0;
  appendNumber("layout", layout, &query);
  appendNumber("page", page, &query);
  CInterfacePtr<IDOMDocument> answer;
  return requestQuarkDDSXML(m_serverURL, target + query, &answer) && getInfoPackFromDOM(answer, out);
}

int CQuarkDDSDocument::getPageInformation(unsigned layout, unsigned page, IPack** out) {
  {
    const CuerSilentScope silent;
    if (getPageInformationLocal(layout, page, 0, out)) return 1;
  }
  return getPageInformationLocal(layout, page, 1, out);
}

int CQuarkDDSDocument::getInformation(IPack** out) {
  *out = nullptr;
  if (!m_information) {
    CInterfacePtr<IPack> information;
    if (!getPageInformation(0, 0, &information)) return 0;
    m_information = information;
  }
  m_information->AddRef();
  *out = m_information;
  return 1;
}

int CQuarkDDSDocument::getNumLayouts(unsigned* count) {
  CInterfacePtr<IPack> information, layouts;
  int has = 0;
  if (!getInformation(&information) || information->hasKey("LAYS"_4cc, &has) != kcomSuccess) return 0;
  if (!has) {
    *count = 1;
    return 1;
  }
  unsigned items = 0;
  if (information->getPack("LAYS"_4cc, &layouts) != kcomSuccess || layouts->countItems(&items) != kcomSuccess) return 0;
  *count = items;
  return 1;
}

int CQuarkDDSDocument::layoutRecord(unsigned layout, IPack** record) {
  if (layout == 0) return uerNoError(kQuarkDDSInvalidArgument);
  CInterfacePtr<IPack> information, layouts, item;
  if (!getInformation(&information) || information->getPack("LAYS"_4cc, &layouts) != kcomSuccess ||
      layouts->getIndPack(layout - 1, &item) != kcomSuccess || !item)
    return 0;
  *record = item.detach();
  return 1;
}

int CQuarkDDSDocument::getLayoutName(unsigned layout, CXString* name) {
  CInterfacePtr<IPack> record;
  return layoutRecord(layout, &record) && record->getString("LAYN"_4cc, name) == kcomSuccess;
}

int CQuarkDDSDocument::getNumPages(unsigned layout, unsigned* count) {
  *count = 0;
  CInterfacePtr<IPack> record;
  int pages = 0;
  if (!layoutRecord(layout, &record) || record->getLong("NPag"_4cc, &pages) != kcomSuccess) return 0;
  *count = unsigned(pages < 0 ? 0 : pages);
  return 1;
}

int CQuarkDDSDocument::getPageCount(unsigned* count) {
  unsigned layouts = 0;
  u64 total = 0;
  if (!getNumLayouts(&layouts)) return 0;
  for (unsigned layout = 1; layout <= layouts; ++layout) {
    unsigned pages = 0;
    if (!getNumPages(layout, &pages)) return 0;
    total += pages;
  }
  // A sum past what the count can hold is no page count.
  if (total > 0xFFFFFFFFull) return 0;
  *count = unsigned(total);
  return 1;
}

int CQuarkDDSDocument::getLayoutPageFromPageIndex(unsigned index, unsigned* layout, unsigned* page) {
  unsigned layouts = 0;
  if (!getNumLayouts(&layouts)) return 0;
  u64 before = 0;
  for (unsigned each = 1; each <= layouts; ++each) {
    unsigned pages = 0;
    if (!getNumPages(each, &pages)) return 0;
    if (index <= before + pages) {
      if (index == before) return 0;
      *layout = each;
      *page = unsigned(index - before);
      return 1;
    }
    before += pages;
  }
  return 0;
}

int CQuarkDDSDocument::getImageSize(unsigned layout, unsigned page, double*, double*, double*) {
  CInterfacePtr<IPack> information;
  getPageInformation(layout, page, &information);
  return 0;
}

int CQuarkDDSDocument::savePageAsFormat(unsigned layout, unsigned page, tQuarkDDSOutputFormat format,
                                        const CXString& extraItem, IDataStream* out) {
  if (format >= std::size(kFormats)) return uerNoError(kQuarkDDSInvalidArgument);
  const tFormatRow& row = kFormats[format];
  if ((row.pageRule == 0 && page != 0) || (row.pageRule == 1 && page == 0)) return uerNoError(kQuarkDDSInvalidArgument);
  CXString target, query;
  if (!projectPath(row.path, &target)) return 0;
  appendNumber("layout", layout, &query);
  appendNumber("page", page, &query);
  if (row.scale) appendHTTPParameter("scale=1", &query);
  appendHTTPParameterCXString(extraItem, &query);
  return runQuarkDDSExchange(m_serverURL, kQuarkDDSGet, target + query, nullptr, out);
}

int CQuarkDDSDocument::getPagePixmap(unsigned layout, unsigned page, unsigned maxWidth, unsigned maxHeight,
                                     IPixmap** out) {
  *out = nullptr;
  CuerSilentScope silent;
  CInterfacePtr<IDataStream> stream;
  if (createMemoryStreamInstance(&stream) != kcomSuccess || !stream) return 0;
  if (savePageAsFormat(layout, page, kQuarkDDSPNG, CXString(), stream) &&
      getPixmapFromDataStream(stream, maxWidth, maxHeight, out))
    return 1;
  if (stream->setPos(0) != kcomSuccess || stream->setSize(0) != kcomSuccess) return 0;
  return savePageAsFormat(layout, page, kQuarkDDSJPEG, CXString(), stream) &&
         getPixmapFromDataStream(stream, maxWidth, maxHeight, out);
}

int CQuarkDDSDocument::getPixmapFromDataStream(IDataStream* data, unsigned maxWidth, unsigned maxHeight,
                                               IPixmap** out) {
  *out = nullptr;
  u64 size = 0;
  unsigned char start[4] = {};
  if (data->getSize(&size) != kcomSuccess || size < 5 || data->setPos(0) != kcomSuccess ||
      data->read(start, sizeof start) != kcomSuccess)
    return 0;
  if (start[0] == 0x89 && start[1] == 'P' && start[2] == 'N' && start[3] == 'G')
    return CPNGPixmap::createPixmap(data, out);
  if (start[0] != 0xFF || start[1] != 0xD8 || start[2] != 0xFF || size >= 0xFFFFFFFFull) return 0;
  std::vector<unsigned char> bytes;
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return uerNoError(kOutOfMemory);
  }
  if (data->setPos(0) != kcomSuccess || data->read(bytes.data(), size) != kcomSuccess) return 0;
  const auto decode = [&](unsigned width, unsigned height) {
    return createMemoryPixmapInstanceFromJPEG(bytes.data(), unsigned(size), width, height, out) == kcomSuccess &&
           *out;
  };
  return (maxWidth && maxHeight && decode(maxWidth, maxHeight)) || decode(0, 0) ? 1 : 0;
}

int CQuarkDDSDocument::getQuarkDDSServer(CXString* out) {
  *out = m_server;
  return 1;
}

int CQuarkDDSDocument::getPageText(unsigned layout, unsigned page, CXString* text) {
  *text = CXString();
  const bool xml = m_serverVersion >= kQuarkDDSXMLTextVersion;
  CXString target;
  CInterfacePtr<IDOMDocument> answer;
  if (!projectPath(xml ? "/xml/" : "/deconstruct/", &target) || !requestQuarkDDSXML(m_serverURL, target, &answer))
    return 0;
  return xml ? getTextFromDOM(answer, layout, page, text) : getTextFromDeconstructDOM(answer, layout, page, text);
}

int CQuarkDDSDocument::getDocumentText(CXString* text) { return getPageText(0, 0, text); }
