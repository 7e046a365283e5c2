// The options store's backup (OptionsMgr.h): every option file in XML form
// below "Options", packed into one ZIP archive by the ZIP packer of the
// local session's asset-store manager. The binary caches stay out: they are
// made again from the XML files when those are read.

#include <strings.h>

#include "CAssetAccessCollections.h"
#include "CInterfacePtr.h"
#include "CZipFileInputAssetAccess.h"
#include "IFileRef.h"
#include "common/ComponentCalls.h"
#include "ofiFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"
#include "options/ZipPacking.h"

namespace {

bool hasXMLExtension(const CXString& name) {
  const std::string text = name.getUTF8String();
  return text.size() >= 4 && strcasecmp(text.c_str() + text.size() - 4, ".xml") == 0;
}

}  // namespace

int COptionsMgr::backup(IFileRef* destinationFolder, const CXString& zipName) {
  if (!destinationFolder || zipName.isEmpty()) return uerNoError(kgdbErrInvalidArgument);
  // Held for the whole backup, so that the archive shows one state of the
  // options: no public operation reads or changes them meanwhile.
  const CGlobalLock global(true);
  if (!global.held()) return 0;
  // A list whose write fails stays unsaved for a later pass; the archive
  // then holds its file as it last reached the disk.
  writeUnsavedPaths();
  return backupLocal(destinationFolder, zipName);
}

int COptionsMgr::backupLocal(IFileRef* destinationFolder, const CXString& zipName) {
  CInterfacePtr<IFileRef> optionsFolder;
  CInterfacePtr<IFileRef> configurationFolder;
  CXString optionsPath;
  CXString configurationPath;
  CXString destinationPath;
  CInterfacePtr<IAssetAccessCollection2> inputs;
  return getOptionsDirRef(false, true, &optionsFolder) &&
         succeeded(optionsFolder->getDirectory(&configurationFolder)) &&
         succeeded(optionsFolder->getNativePath(&optionsPath)) &&
         succeeded(configurationFolder->getNativePath(&configurationPath)) &&
         succeeded(destinationFolder->getNativePath(&destinationPath)) && CAssetCollection2::newObject(&inputs) &&
         addAllXMLFilesRecursive(optionsPath, configurationPath, inputs) &&
         packWithZipPacker(inputs, destinationPath, zipName);
}

int COptionsMgr::addAllXMLFilesRecursive(const CXString& folderPath, const CXString& basePath,
                                         IAssetAccessCollection2* collection) {
  tOfiParser parser;
  if (!ofiOpenParser(folderPath, &parser)) return 0;
  int walked = 1;
  CXString name;
  int found = 0;
  while (walked && (walked = ofiGetNextParserEntry(&parser, &name, &found)) && found) {
    CXString path;
    unsigned attributes[2] = {0, 0};
    walked = ofiAppendFileOrFolder(folderPath, name, &path) && ofiGetFileAttributes(path, attributes);
    if (!walked) break;
    if (attributes[0] == 2) {
      walked = addAllXMLFilesRecursive(path, basePath, collection);
    } else if (hasXMLExtension(name)) {
      CInterfacePtr<IAssetAccess> input;
      walked = CZipFileInputAssetAccess::newObject(path, basePath, &input) && succeeded(collection->append(input));
    }
  }
  ofiCloseParser(&parser);
  return walked;
}
