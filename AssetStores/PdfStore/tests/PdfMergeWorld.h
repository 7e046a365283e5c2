// What the page merge processor's tests share: the class library started
// in a child process over preferences in a private registry
// (session/StoreManagerWorld.h, no asset-handling set of its own), with the
// real asset-store and filter manager of the components module, the POSIX
// file store, the built JPEG filter, the built pixel converter and the
// built PDF plug-in registered; a private folder of files reached through
// the file store; the processor as the default set's manager hands it out;
// and the documents the tests merge, made by img2pdf, ghostscript and qpdf.

#ifndef PDF_STORE_TESTS_PDF_MERGE_WORLD_H
#define PDF_STORE_TESTS_PDF_MERGE_WORLD_H

#include <functional>
#include <string>

#include "CAppEnv.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IPlugInModule.h"
#include "TestFolder.h"
#include "session/StoreManagerWorld.h"

struct PdfMergeWorld : StoreManagerWorld {
  PdfMergeWorld();

  std::string path(const std::string& name) const { return root + "/" + name; }
  // The file store's access to the file or folder `name` of the folder
  // (the folder itself for "").
  CInterfacePtr<IAssetAccess> access(const std::string& name = "");
  // The processor through `iid`, or null.
  template <class T>
  CInterfacePtr<T> as(const _GUID& iid) const {
    CInterfacePtr<T> part;
    if (merger) merger->QueryInterface(iid, reinterpret_cast<void**>(&part));
    return part;
  }

  // The folder's path with its links resolved, as the store names files.
  const std::string root;
  CInterfacePtr<CAppEnv> env;
  // The manager's page merge module, initialised by the manager.
  CInterfacePtr<IPlugInModule> merger;
};

// Runs `body` in a child process over a new world.
void inPdfMergeWorld(const std::function<void(PdfMergeWorld&)>& body);

// The documents of the folder, written as `name` (the path is returned):
// img2pdf's page of a picture of `width` x `height` in a gradient of its
// own; ghostscript's five pages that read "<label> page 1" to 5; `source`
// encrypted by qpdf with an empty user password.
std::string img2pdfPage(const TestFolder& folder, const std::string& name, unsigned width, unsigned height,
                        const char* gradient);
std::string ghostscriptPages(const TestFolder& folder, const std::string& name, const std::string& label);
std::string encryptedCopy(const TestFolder& folder, const std::string& source, const std::string& name);
// A JPEG picture made by ImageMagick.
std::string jpegPicture(const TestFolder& folder, const std::string& name, const char* gradient);

// pdfinfo's page count of the file; 0 when it cannot read it.
unsigned pageCount(const std::string& pdf);
// Whether qpdf --check accepts the file (its output in *output).
bool qpdfAccepts(const std::string& pdf, std::string* output);

#endif  // PDF_STORE_TESTS_PDF_MERGE_WORLD_H
