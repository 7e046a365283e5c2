// The iWork package reader (IWorkPackageReader.h).

#include "IWorkPackageReader.h"

#include <cassert>
#include <string>

#include "APXLInfo.h"
#include "CAssetBundles.h"
#include "CGZipStream.h"
#include "CInterfacePtr.h"
#include "CXMLReader.h"
#include "IArchiveAssetStore.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IPlugInModule.h"
#include "InterfaceQueries.h"
#include "IDataStream.h"
#include "uStringUtils.h"

namespace {

struct tCandidate {
  const char* name;
  bool gzip;
};

// In order of preference. A ZIP package is searched for the plain names
// only.
const tCandidate kBundleNames[] = {{"index.apxl.gz", true},  {"presentation.apxl.gz", true}, {"index.xml.gz", true},
                                   {"index.apxl", false},    {"presentation.apxl", false},   {"index.xml", false}};
const char* const kZipNames[] = {"index.apxl", "presentation.apxl", "index.xml"};

// The state of the format test: the first start element decides.
struct tFormatTest {
  CXMLReaderBase* reader;
  u32 format;
  bool decided;
};

void CheckHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes) {
  tFormatTest* const test = static_cast<tFormatTest*>(user);
  if (test->decided) return;
  test->decided = true;
  test->format = rootFormat(name, attributes);
  test->reader->stopParsing();
}

bool streamIsEmpty(IDataStream* stream) {
  u64 size = 0;
  return stream->getSize(&size) == kcomSuccess && size == 0;
}

// The bundle's file at `path`, walked one folder at a time: a folder finds
// only the names directly inside it.
bool findInBundle(IAssetAccess* bundle, const std::string& path, CInterfacePtr<IAssetAccess>& out) {
  CInterfacePtr<IAssetAccess> current(bundle);
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    unsigned short* units = nullptr;
    if (!CXString(path.substr(start, end - start).c_str()).getNewUString(&units)) return false;
    CInterfacePtr<IAssetAccess> next;
    const tResultCode found = current->findRelatedAssetByName(ID_AssetRelationContains, units, nullptr, &next);
    uStringDispose(units);
    if (found != kcomSuccess || !next) return false;
    current = next;
    start = end + 1;
  }
  out = current;
  return true;
}

}  // namespace

int handOutArchiveAssetStore(IAssetStoreMgr* manager, CInterfacePtr<IArchiveAssetStore>& held,
                             IArchiveAssetStore** out) {
  *out = nullptr;
  if (!held && manager) {
    CInterfacePtr<IPlugInModule> module;
    if (manager->getModule(CLSID_ZipStore, &module) == kcomSuccess) {
      held = partOf<IArchiveAssetStore>(module, IID_IArchiveAssetStore);
    }
  }
  if (!held) return 0;
  held->AddRef();
  *out = held;
  return 1;
}

int findPackageFile(IAssetAccess* package, IArchiveAssetStore* zip, const CXString& path, IAssetAccess** out) {
  *out = nullptr;
  if (!package || path.isEmpty()) return 0;
  CInterfacePtr<IAssetAccess> found;
  if (findInBundle(package, path.getUTF8String(), found)) {
    *out = found.detach();
    return 1;
  }
  found = nullptr;
  unsigned short* units = nullptr;
  if (!zip || !path.getNewUString(&units)) return 0;
  const bool contained = zip->getContainedAsset(package, units, &found) == kcomSuccess && found;
  uStringDispose(units);
  if (contained) *out = found.detach();
  return contained ? 1 : 0;
}

int getDocumentDataStream(IAssetAccess* package, IArchiveAssetStore* zip, IDataStream** out, unsigned* created,
                          unsigned* modified) {
  if (!out) return 0;
  *out = nullptr;
  if (!package) return 0;
  CInterfacePtr<IAssetAccess> entry;
  bool gzip = false;
  if (CMacBundle::isMacBundle(package)) {
    for (const tCandidate& candidate : kBundleNames) {
      unsigned short* units = nullptr;
      if (!CXString(candidate.name).getNewUString(&units)) return 0;
      const tResultCode found = package->findRelatedAssetByName(ID_AssetRelationContains, units, nullptr, &entry);
      uStringDispose(units);
      if (found == kcomSuccess && entry) {
        gzip = candidate.gzip;
        break;
      }
      entry = nullptr;
    }
  } else if (zip) {
    // The archive read once for all the names (the ZIP store reads its
    // directory anew for every member asked by name), and only once for a
    // file that is no archive: every cataloged file is asked.
    CInterfacePtr<IAssetAccess> archive;
    if (zip->getArchiveAccess(package, &archive) != kcomSuccess || !archive) return 0;
    for (const char* name : kZipNames) {
      unsigned short* units = nullptr;
      if (!CXString(name).getNewUString(&units)) return 0;
      const tResultCode found = archive->findRelatedAssetByName(ID_AssetRelationContains, units, nullptr, &entry);
      uStringDispose(units);
      if (found == kcomSuccess && entry) break;
      entry = nullptr;
    }
  }
  if (!entry) return 0;
  CInterfacePtr<IDataStream> stream;
  if (entry->getDataStream(0, &stream) != kcomSuccess || !stream) return 0;
  if (gzip) {
    CInterfacePtr<IDataStream> decoded;
    if (!CGZipStream::newObject(stream, &decoded)) return 0;
    stream = decoded;
  }
  if (created || modified) {
    unsigned creation = 0, modification = 0;
    if (entry->getAssetDates(&creation, &modification) == kcomSuccess) {
      if (created) *created = creation;
      if (modified) *modified = modification;
    }
  }
  *out = stream.detach();
  return 1;
}

int getIWorkFormat(IAssetAccess* package, IArchiveAssetStore* zip, unsigned* format) {
  CInterfacePtr<IDataStream> stream;
  if (!getDocumentDataStream(package, zip, &stream, nullptr, nullptr) || stream->setPos(0) != kcomSuccess) return 0;
  CXMLReaderStream reader(stream, kiWorkChunkSize);
  reader.setNamesAsWritten();
  tFormatTest test = {&reader, kiWorkNone, false};
  CExpatCallbacks callbacks;
  callbacks.startElement = CheckHandlerStart;
  callbacks.userValue = &test;
  reader.parse(callbacks);
  if (test.format == kiWorkNone) return 0;
  if (format) *format = test.format;
  return 1;
}

int getIWorkProperties(IAssetAccess* package, IArchiveAssetStore* zip, unsigned collectText, CiWorkProperties* out) {
  assert(out);
  unsigned created = 0, modified = 0;
  CInterfacePtr<IDataStream> stream;
  if (!getDocumentDataStream(package, zip, &stream, &created, &modified) || stream->setPos(0) != kcomSuccess) {
    return 0;
  }
  CXMLReaderStream reader(stream, kiWorkChunkSize);
  reader.setNamesAsWritten();
  CAPXLInfo info(out);
  info.reset();
  info.collectText = collectText;
  info.setReader(&reader);
  CExpatCallbacks callbacks;
  callbacks.startElement = ParseHandlerStart;
  callbacks.endElement = ParseHandlerEnd;
  callbacks.characterData = ParseHandlerData;
  callbacks.userValue = &info;
  // The reader refuses a source of no bytes; an empty file is an empty
  // document here.
  if (!streamIsEmpty(stream) && !reader.parse(callbacks) && info.pageCount == 0) return 0;
  for (const char* separator : {"\n", ";", ","}) out->keywords.replaceAllSubstrings(CXString(separator), CXString('\r'));
  if (out->copyright == CXString("(c)")) out->copyright = CXString();
  out->pageCount = info.pageCount;
  if (out->format == kiWorkPages) out->texts.push_back(CXString(info.bodyText.c_str()));
  out->creationDate = created;
  out->modificationDate = modified;
  return 1;
}
