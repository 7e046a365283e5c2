// COpenXMLPresentationBuild (OpenXMLPresentationBuild.h), ZIP output: the
// presentation is one entry of a ZIP archive, the pictures it shows and
// the files it links are entries beside it (in the media folder's name as
// a prefix), linked by their entry names. Every change reads the archive's
// directory, builds the new presentation entry from the old one and
// writes the whole archive back; until that write the archive is as it
// was. Relies on the ZIP format (ZipUtils.h) and the builder's entries
// (OpenXMLZipEntries.h).

#include <string>

#include "OpenXMLEmptyPresentation.h"
#include "OpenXMLPresentationBuild.h"
#include "OpenXMLRelationWalks.h"
#include "OpenXMLWorker.h"
#include "OpenXMLZipEntries.h"
#include "ZipUtils.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kSlideShowFormat = 2;
// Beyond this many namesakes an entry name counts as not to be had.
constexpr u32 kNumberedNamesLimit = 100000;

bool failed(tResultCode result) { return comFailed(result); }

bool endsWith(const CXString& text, const char* suffix) { return text.endsWith(CXString(suffix), kStringCompareExact); }

bool hasEntry(CZipEntryList* entries, const CXString& name) {
  tZipEntry entry;
  return entries->getEntryByName(name, &entry);
}

CXString number(u32 value) { return CXString(std::to_string(value).c_str()); }

// `first` when no entry has that name, else the first free `stem` + n +
// `extension`, n from 1.
int freeEntryName(CZipEntryList* entries, const CXString& first, const CXString& stem, const CXString& extension,
                  CXString* name) {
  *name = first;
  for (u32 n = 1; hasEntry(entries, *name); ++n) {
    if (n > kNumberedNamesLimit) return 0;
    *name = stem + number(n) + extension;
  }
  return 1;
}

CXString withoutBlanks(const CXString& name) {
  CXString text = name;
  text.replaceAllSubstrings(CXString(" "), CXString("_"));
  return text;
}

}  // namespace

CXString COpenXMLPresentationBuild::presentationEntryName() const {
  CXString name = m_params.m_fileName.isEmpty() ? CXString("From Velmora") : m_params.m_fileName;
  if (endsWith(name, ".zip")) name = name.substring(0, name.length() - 4);
  const char* const extension =
      (m_params.m_output & COpenXMLPresentationProcParams::kOutputSlideShow) ? ".ppsx" : ".pptx";
  return endsWith(name, extension) ? name : name + extension;
}

int COpenXMLPresentationBuild::openZip(IAssetAccess* zip, CZipEntryList* entries) {
  CInterfacePtr<IDataStream> stream;
  return !failed(zip->getDataStream(1, &stream)) && stream && entries->initFromStream(stream, kPackageReadEncoding);
}

int COpenXMLPresentationBuild::pictureEntryName(IAssetAccess* picture, CZipEntryList* entries,
                                                CXString* entry) const {
  const CXString own = nameInContainer(picture);
  if (own.isEmpty()) return 0;
  const CXString media = m_params.mediaFolderName();
  const CXString name = withoutBlanks(media.isEmpty() ? own : media + "/" + own);
  const int32 dot = name.lastIndexOf('.');
  const int32 slash = name.lastIndexOf('/');
  if (dot <= slash) return freeEntryName(entries, name, name, CXString(".jpg"), entry);
  return freeEntryName(entries, name, name.substring(0, u32(dot)),
                       name.substring(u32(dot), name.length() - u32(dot)), entry);
}

int COpenXMLPresentationBuild::presentationStream(CZipEntryList* entries, const CXString& name,
                                                  IDataStream** presentation) {
  *presentation = nullptr;
  if (hasEntry(entries, name)) return zipGetStream(name, entries, presentation);
  CInterfacePtr<IDataStream> empty;
  if (failed(createMemoryStreamInstance(&empty)) || !writeEmptyPresentation(empty)) return 0;
  if (!endsWith(name, ".ppsx")) {
    *presentation = empty.detach();
    return 1;
  }
  CInterfacePtr<IDataStream> show;
  COpenXMLWorker worker;
  if (!worker.init(empty) || failed(createMemoryStreamInstance(&show)) ||
      !worker.writeToStream(show, kSlideShowFormat)) {
    return 0;
  }
  *presentation = show.detach();
  return 1;
}

int COpenXMLPresentationBuild::copyAssetsToZip(CZipEntryList* entries, const CInterfaceList& accesses,
                                               CListOf<CXString>* names) const {
  const CXString media = m_params.mediaFolderName();
  const CXString prefix = media.isEmpty() ? CXString() : media + "/";
  for (int i = 0; i < accessCount(accesses); ++i) {
    CInterfacePtr<IAssetAccess> access;
    if (!accessAt(accesses, i, &access)) return 0;
    const CXString own = withoutBlanks(nameInContainer(access));
    const int32 dot = own.lastIndexOf('.');
    CXString stem = dot >= 1 ? own.substring(0, u32(dot)) : own;
    CXString extension = dot >= 1 ? own.substring(u32(dot), own.length() - u32(dot)) : CXString();
    extension.toLower();
    if (extension == CXString(".jpg")) extension = CXString(".jpeg");
    stem = stem.substring(u32(stem.lastIndexOf('/') + 1), stem.length() - u32(stem.lastIndexOf('/') + 1));
    CXString entry;
    CInterfacePtr<IDataStream> data;
    if (stem.isEmpty() || !freeEntryName(entries, prefix + stem + extension, prefix + stem, extension, &entry) ||
        failed(access->getDataStream(0, &data)) || !data ||
        !zipAddStream(data, entry, m_params.m_zipEncoding, entries) || !names->append(entry)) {
      return 0;
    }
  }
  return 1;
}

int COpenXMLPresentationBuild::linkFilesIntoZip(COpenXMLWorker* worker, CZipEntryList* entries) const {
  CListOf<CXString> links;
  CInterfaceList accesses;
  CListOf<CXString> names;
  return worker->getExternalLinks(kLinkFileURL, &links) && accessFiles(&links, &accesses) &&
         copyAssetsToZip(entries, accesses, &names) && worker->resetExternalLinks(links, names, kLinkAsPath);
}

int COpenXMLPresentationBuild::writePresentationEntry(COpenXMLWorker* worker, CZipEntryList* entries,
                                                      const CXString& name) const {
  CInterfacePtr<IDataStream> written;
  if (failed(createTempFileStreamInstance(&written)) || !worker->writeToStream(written, 0)) return 0;
  if (hasEntry(entries, name) && !entries->deleteEntryByName(name)) return 0;
  return zipAddStream(written, name, m_params.m_zipEncoding, entries) &&
         entries->writeToStream(entries->archiveStream());
}

int COpenXMLPresentationBuild::copyPresentationToZip(IAssetAccess* source, unsigned first, int last,
                                                     IAssetAccess* zip) {
  const unsigned lastPosition = last < 0 ? 0xFFFFFFFFu : unsigned(last);
  const CXString name = presentationEntryName();
  CZipEntryList entries;
  if (!openZip(zip, &entries)) return 0;
  const bool present = hasEntry(&entries, name);
  CInterfacePtr<IDataStream> presentation;
  if (present) {
    if (!zipGetStream(name, &entries, &presentation)) return 0;
  } else {
    // The source, cut to the range, is the new entry; its relative links
    // become file URLs from where the source is, so that its linked files
    // come into the archive below.
    COpenXMLWorker cut;
    if (failed(createMemoryStreamInstance(&presentation)) || !cutSource(&cut, source, first, last) ||
        !anchorPathLinks(&cut) ||
        !cut.writeToStream(presentation, endsWith(name, ".ppsx") ? kSlideShowFormat : 0)) {
      return 0;
    }
  }
  COpenXMLWorker target;
  CXString layout;
  if (!target.init(presentation) || !targetLayout(&target, &layout)) return 0;
  if (present) {
    COpenXMLContent incoming;
    CListOf<CXString> links;
    CInterfaceList accesses;
    CListOf<CXString> names;
    CInterfacePtr<IAssetAccess> sourceFolder;
    if (!carriedContent(source, first, lastPosition, &incoming, &sourceFolder) ||
        !incoming.getExternalLinks(kLinkPath, &links) || !accessRelativeAssets(sourceFolder, &links, &accesses) ||
        !copyAssetsToZip(&entries, accesses, &names) || !incoming.resetExternalLinks(links, names, kLinkAsPath) ||
        !target.mergeExternalContent(&incoming, CXString(), layout) || !target.addNewContent(incoming)) {
      return 0;
    }
  } else if ((m_params.m_layout & COpenXMLPresentationProcParams::kLayoutSlideMaster) &&
             !target.slidesSetLayout(0, 0xFFFFFFFFu, layout)) {
    return 0;
  }
  return linkFilesIntoZip(&target, &entries) && writePresentationEntry(&target, &entries, name);
}
