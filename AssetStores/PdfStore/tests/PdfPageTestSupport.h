// What the tests of pages as assets share: hosts that are real files of the
// test's folder through the built POSIX file store (three.pdf, of
// threePages, in every folder), the plug-in's string
// resources (the test program reads them as the plug-in would), documents
// of three pages the tests lay out, a collection of PDF files that qpdf
// attaches, the enumeration of a host, and the temporary files this
// process holds open.

#ifndef PDF_STORE_TESTS_PDF_PAGE_TEST_SUPPORT_H
#define PDF_STORE_TESTS_PDF_PAGE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "InstalledLocales.h"
#include "OrvanModule.h"
#include "PDFAssetParser.h"
#include "PdfFileWriter.h"
#include "PdfStore.h"
#include "OpenTemporaryFiles.h"
#include "PdfTestSupport.h"
#include "PdfToolOutput.h"
#include "SizedStream.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

typedef CInterfacePtr<IAssetAccess> tAccessRef;

inline std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

// The error number the last failure recorded (0 without one), reset.
inline unsigned lastError() {
  unsigned number = 0;
  uerGetError(&number);
  uerResetError();
  return number;
}

// A document of three pages (objects 3, 4 and 5 under the Pages node 2,
// drawing a square each at a place of its own with contents 6, 7 and 8).
inline PdfFileWriter threePages() {
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Count 3 /Kids [3 0 R 4 0 R 5 0 R] /MediaBox [0 0 60 40] >>");
  for (int page = 0; page < 3; ++page) writer.add("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(6 + page) + " 0 R >>");
  for (int page = 0; page < 3; ++page) {
    const std::string x = std::to_string(5 + 15 * page);
    writer.add(PdfFileWriter::stream("", "0 0 1 rg " + x + " 10 10 20 re f"));
  }
  return writer;
}

// threePages whose second page's contents no longer lie where the table
// says.
inline std::string threePagesWithABrokenSecond() {
  std::string bytes = threePages().bytes(1);
  const size_t object = bytes.find("\n7 0 obj");
  if (object != std::string::npos) bytes.replace(object + 1, 7, "7 0 jbo");
  return bytes;
}

// Every access the enumerator hands out until it answers 1, with the
// relation of each checked.
inline std::vector<tAccessRef> enumerated(IAssetParser* parser) {
  std::vector<tAccessRef> accesses;
  for (;;) {
    tAccessRef access;
    _GUID relation = NULL_GUID;
    const tResultCode result = parser->getNextRelatedAsset(&access, &relation);
    if (result == 1) {
      EXPECT_FALSE(access);
      return accesses;
    }
    EXPECT_EQ(kcomSuccess, result);
    if (result != kcomSuccess || !access) return accesses;
    EXPECT_TRUE(relation == ID_AssetRelationContains);
    accesses.push_back(access);
  }
}

template <class Interface>
CInterfacePtr<Interface> part(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<Interface> answer;
  EXPECT_EQ(kcomSuccess, object->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
  return answer;
}

inline unsigned pageNumber(IAssetAccess* access) {
  unsigned number = 0;
  EXPECT_EQ(kcomSuccess, part<IPDFAssetAccess>(access, IID_IPDFAssetAccess)->getPage(&number));
  return number;
}

inline unsigned long long pageIdentity(IAssetAccess* access) {
  unsigned long long identity = 0;
  EXPECT_EQ(kcomSuccess, part<IPDFAssetAccess2>(access, IID_IPDFAssetAccess2)->getPageObjID(&identity));
  return identity;
}

inline std::string nameOf(IAssetAccess* access) {
  unsigned short* name = nullptr;
  EXPECT_EQ(kcomSuccess, access->getNameInContainer(&name));
  return takeText(name);
}

// The whole data of `access`.
inline std::string dataOf(IAssetAccess* access) {
  CInterfacePtr<IDataStream> stream;
  if (access->getDataStream(0, &stream) != kcomSuccess || !stream) return "<no data>";
  return streamBytes(stream);
}

inline bool havePageTools() { return *QPDF_PROGRAM && *PDFTOPPM_PROGRAM; }

class PdfPageTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    ASSERT_TRUE(folder.ok());
    // The plug-in's strings are read beside its module, as the plug-in
    // itself reads them.
    ASSERT_EQ(1, DllInitModule(PDF_STORE_MODULE));
    const osFileSpec module(POSIX_FILE_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&files)));
    folder.writeFile("three.pdf", threePages().bytes(1));
  }
  void TearDown() override {
    files = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  // The POSIX file access of the file `name` of the test folder.
  tAccessRef host(const std::string& name) {
    tAccessRef access;
    EXPECT_EQ(kcomSuccess, files->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    if (!access) return access;
    CInterfacePtr<IUnixFileAssetAccess2> unix = part<IUnixFileAssetAccess2>(access, IID_IUnixFileAssetAccess2);
    std::string path = folder.path(name);
    EXPECT_EQ(kcomSuccess, unix->setPathname(path.data()));
    return access;
  }
  // The host of `bytes` written as `name`.
  tAccessRef hostOf(const std::string& name, const std::string& bytes) {
    folder.writeFile(name, bytes);
    return host(name);
  }
  static CInterfacePtr<IAssetParser> parserOf(IAssetAccess* pdf) {
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, CPDFAssetParser::createInstance(pdf, &parser));
    return parser;
  }
  // The pages (or members) of the file `name`.
  std::vector<tAccessRef> itemsOf(const std::string& name) {
    const CInterfacePtr<IAssetParser> parser = parserOf(host(name));
    return parser ? enumerated(parser) : std::vector<tAccessRef>{};
  }
  // Page `number` (from 1) of the file `name`, through a fresh enumeration.
  tAccessRef page(unsigned number, const std::string& name = "three.pdf") {
    std::vector<tAccessRef> pages = itemsOf(name);
    return number <= pages.size() ? pages[number - 1] : tAccessRef();
  }

  // `base` with `members` (file names of the folder) attached by qpdf and a
  // catalog made a collection by an incremental update: the file
  // `name`.
  std::string collection(const std::string& name, const std::string& base, const std::vector<std::string>& members) {
    std::string arguments = "--object-streams=disable '" + folder.path(base) + "'";
    for (const std::string& member : members)
      arguments += " --add-attachment '" + folder.path(member) + "' --key=" + member + " --";
    const std::string attached = folder.path("attached-" + name);
    int status = -1;
    const std::string output = tool(QPDF_PROGRAM, arguments + " '" + attached + "'", &status);
    EXPECT_EQ(0, status) << output;
    u32 root = 0, size = 0;
    {
      OpenedPdf plain(attached);
      EXPECT_TRUE(plain.opened());
      root = pdfObjectNumber(plain->m_trailer.m_root);
      size = u32(plain->m_trailer.m_size);
    }
    std::string catalog = tool(QPDF_PROGRAM, "--show-object=" + std::to_string(root) + " '" + attached + "'");
    EXPECT_EQ(0u, catalog.find("<<")) << catalog;
    catalog.insert(2, " /Collection << /Type /Collection >>");
    return folder.writeFile(name,
                            PdfFileWriter::update(fileBytes(attached), {{int(root), catalog}}, int(size), int(root)));
  }

  TestFolder folder;
  CInterfacePtr<IAssetStore> files;
};

#endif  // PDF_STORE_TESTS_PDF_PAGE_TEST_SUPPORT_H
