// Opening, storing and writing a presentation package (OpenXMLWorker.h).
// Relies on the ZIP format of Import/src, the parts as entries
// (OpenXMLZipEntries.h) and temporary files of the components factory.

#include "OpenXMLWorker.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "OpenXMLPackagePaths.h"
#include "OpenXMLRelationWalks.h"
#include "OpenXMLZipEntries.h"
#include "comsComponentsFactory.h"

namespace {

constexpr char kSlidesOpen[] = "<Slides>";
constexpr char kSlidesClose[] = "</Slides>";
// The Slides value of an extended properties text raised by `added`; the
// text stays as it is without a usable element.
void addToSlidesValue(std::string* text, int added) {
  const size_t open = text->find(kSlidesOpen);
  const size_t close = text->find(kSlidesClose);
  const size_t length = sizeof kSlidesOpen - 1;
  if (open == std::string::npos || open == 0 || close == std::string::npos || open + length >= close) return;
  const std::string old = text->substr(open + length, close - open - length);
  char* end = nullptr;
  const double value = std::strtod(old.c_str(), &end);
  if (end == old.c_str() || !std::isfinite(value) || std::fabs(value) > 1e9) return;
  const long long sum = static_cast<long long>(std::floor(value + 0.5)) + added;
  const std::string from = kSlidesOpen + old + kSlidesClose;
  const std::string to = kSlidesOpen + std::to_string(sum < 1 ? 0 : sum) + kSlidesClose;
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size())) {
    text->replace(at, from.size(), to);
  }
}

}  // namespace

COpenXMLWorker::~COpenXMLWorker() { zipEntries.removeAll(); }

int COpenXMLWorker::init(IDataStream* package) {
  zipEntries.removeAll();
  documentFolder = CXString();
  loaded = package && open(package);
  return loaded;
}

int COpenXMLWorker::init(IAssetAccess* asset, const CXString& folder) {
  zipEntries.removeAll();
  documentFolder = CXString();
  int isZip = 0;
  CInterfacePtr<IDataStream> copy;
  loaded = asset && isZipArchive(asset, 0, &isZip) && isZip && copyAssetToTempStream(asset, &copy) && open(copy);
  if (loaded && !folder.isEmpty()) {
    documentFolder = folder;
    if (!documentFolder.startsWith(CXString("/"), kStringCompareExact)) documentFolder = CXString("/") + documentFolder;
    if (!documentFolder.endsWith(CXString("/"), kStringCompareExact)) documentFolder += CXString("/");
  }
  return loaded;
}

int COpenXMLWorker::open(IDataStream* package) {
  presentationPath = corePropertiesPath = extendedPropertiesPath = notesMasterPath = CXString();
  loaded = 0;
  CInterfacePtr<IDataStream> relations;
  CInterfacePtr<IDataStream> types;
  if (!zipEntries.initFromStream(package, kPackageReadEncoding) ||
      !zipGetStream(CXString("_rels/.rels"), &zipEntries, &relations) ||
      !parseMainRelations(relations, &presentationPath, &corePropertiesPath, &extendedPropertiesPath) ||
      presentationPath.isEmpty() || !zipGetStream(CXString(kContentTypesPath), &zipEntries, &types) ||
      !content.initPaths(types)) {
    return 0;
  }
  // The main relationships are written against the package root.
  for (CXString* path : {&presentationPath, &corePropertiesPath, &extendedPropertiesPath}) {
    if (!path->isEmpty() && !buildFullTargetPath(CXString(), path)) return 0;
  }
  loaded = 1;
  const int counted = presGetFreeSlideIds();
  loaded = counted;
  return counted;
}

int COpenXMLWorker::copyAssetToTempStream(IAssetAccess* asset, IDataStream** copy) {
  CInterfacePtr<IDataStream> source;
  CInterfacePtr<IDataStream> temporary;
  if (!asset || !copy || comFailed(asset->getDataStream(0, &source)) || !source ||
      comFailed(createTempFileStreamInstance(&temporary)) || comFailed(temporary->setPos(0)) ||
      !CZipEntryList::copyStream(source, temporary) || comFailed(temporary->setPos(0))) {
    return 0;
  }
  *copy = temporary.detach();
  return 1;
}

int COpenXMLWorker::exists(const CXString& path) {
  tZipEntry entry;
  return loaded && !path.isEmpty() && zipEntries.getEntryByName(path, 0, &entry);
}

int COpenXMLWorker::getStream(const CXString& path, IDataStream** stream) {
  return loaded && zipGetStream(path, &zipEntries, stream);
}

int COpenXMLWorker::getRelationsStream(const CXString& path, IDataStream** stream) {
  CXString relations = path;
  return loaded && buildRelationsPath(&relations) && zipGetStream(relations, &zipEntries, stream);
}

int COpenXMLWorker::addStream(IDataStream* data, const CXString& path) {
  if (!loaded || !data || path.isEmpty()) return 0;
  zipEntries.deleteEntryByName(path);
  return zipAddStream(data, path, kOpenXMLNameEncoding, &zipEntries);
}

int COpenXMLWorker::writeToStream(IDataStream* out, unsigned format) {
  CInterfacePtr<IDataStream> types;
  return loaded && out && updateProperties() && content.setFormat(format) &&
         getStream(CXString(kContentTypesPath), &types) && content.exportContentStream(types) &&
         addStream(types, CXString(kContentTypesPath)) && zipEntries.writeToStream(out);
}

int COpenXMLWorker::write(IAssetAccess* asset, unsigned format) {
  CInterfacePtr<IDataStream> out;
  return loaded && asset && !comFailed(asset->getDataStream(1, &out)) && out && writeToStream(out, format);
}

int COpenXMLWorker::updateProperties() {
  if (!loaded) return 0;
  if (addedSlides == 0) return 1;
  CInterfacePtr<IDataStream> properties;
  std::string text;
  if (extendedPropertiesPath.isEmpty() || !getStream(extendedPropertiesPath, &properties) ||
      !readPartText(properties, &text)) {
    return 0;
  }
  addToSlidesValue(&text, addedSlides);
  if (!writePartText(text, properties) || !addStream(properties, extendedPropertiesPath)) return 0;
  addedSlides = 0;
  return 1;
}
