// What the OdfStore tests share: the package writer, which lays out
// OpenDocument and older office XML packages member by member in the test
// folder and zips them with Info-ZIP zip (the "mimetype" entry first and
// stored, as the format asks), the XML of the members, and a fixture with
// the built ZIP store plug-in, created through the component registry and
// initialised with the filter tests' host, as the packages' opener.

#ifndef ODF_STORE_TESTS_ODF_TEST_SUPPORT_H
#define ODF_STORE_TESTS_ODF_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FilterTestHost.h"
#include "IAssetStore.h"
#include "IODFAssetStore.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "OptionsDouble.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestUnknown.h"
#include "ZipTestSupport.h"
#include "comRegistry.h"

namespace odf_test {

// The namespaces of the two formats; the reader matches local names only,
// so the fixtures write each format with its own.
struct tNamespaces {
  const char* office;
  const char* meta;
  const char* dc;
  const char* text;
  const char* table;
  const char* draw;
  const char* style;
  const char* fo;
  const char* svg;
  const char* xlink;
  const char* manifest;
};

inline const tNamespaces kOpenDocument = {
    "urn:oasis:names:tc:opendocument:xmlns:office:1.0", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0",
    "http://purl.org/dc/elements/1.1/",                 "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "urn:oasis:names:tc:opendocument:xmlns:table:1.0",  "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0", "http://www.w3.org/1999/xlink",
    "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"};

inline const tNamespaces kOlderFormat = {
    "http://openoffice.org/2000/office", "http://openoffice.org/2000/meta", "http://purl.org/dc/elements/1.1/",
    "http://openoffice.org/2000/text",   "http://openoffice.org/2000/table", "http://openoffice.org/2000/drawing",
    "http://openoffice.org/2000/style",  "http://www.w3.org/1999/XSL/Format", "http://www.w3.org/2000/svg",
    "http://www.w3.org/1999/xlink",      "http://openoffice.org/2001/manifest"};

inline std::string declarations(const tNamespaces& ns) {
  return std::string(" xmlns:office=\"") + ns.office + "\" xmlns:meta=\"" + ns.meta + "\" xmlns:dc=\"" + ns.dc +
         "\" xmlns:text=\"" + ns.text + "\" xmlns:table=\"" + ns.table + "\" xmlns:draw=\"" + ns.draw +
         "\" xmlns:style=\"" + ns.style + "\" xmlns:fo=\"" + ns.fo + "\" xmlns:svg=\"" + ns.svg +
         "\" xmlns:xlink=\"" + ns.xlink + "\"";
}

constexpr char kXmlHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The manifest listing `entries` (full path, media type) in order.
inline std::string manifestXml(const std::vector<std::pair<std::string, std::string>>& entries,
                               const tNamespaces& ns = kOpenDocument, const std::string& root = "manifest") {
  std::string xml = std::string(kXmlHeader) + "<manifest:" + root + " xmlns:manifest=\"" + ns.manifest + "\">";
  for (const auto& [path, type] : entries) {
    xml += "<manifest:file-entry manifest:media-type=\"" + type + "\" manifest:full-path=\"" + path + "\"/>";
  }
  return xml + "</manifest:" + root + ">";
}

// The usual manifest of a package of `mediaType`.
inline std::string manifestOf(const std::string& mediaType, const tNamespaces& ns = kOpenDocument) {
  return manifestXml({{"/", mediaType}, {"content.xml", "text/xml"}, {"styles.xml", "text/xml"},
                      {"meta.xml", "text/xml"}},
                     ns);
}

inline std::string metaXml(const std::string& inner, const tNamespaces& ns = kOpenDocument,
                           const std::string& root = "document-meta") {
  return std::string(kXmlHeader) + "<office:" + root + declarations(ns) + "><office:meta>" + inner +
         "</office:meta></office:" + root + ">";
}

inline std::string stylesXml(const std::string& inner, const tNamespaces& ns = kOpenDocument,
                             const std::string& root = "document-styles") {
  return std::string(kXmlHeader) + "<office:" + root + declarations(ns) + ">" + inner + "</office:" + root + ">";
}

// A content.xml whose body holds `body` inside <office:text>.
inline std::string contentXml(const std::string& body, const tNamespaces& ns = kOpenDocument,
                              const std::string& before = "") {
  return std::string(kXmlHeader) + "<office:document-content" + declarations(ns) + ">" + before +
         "<office:body><office:text>" + body + "</office:text></office:body></office:document-content>";
}

// A package's members; set one to "" to leave it out.
struct ODFPackage {
  std::string mimetype = "application/vnd.oasis.opendocument.text";
  std::vector<std::pair<std::string, std::string>> members;

  ODFPackage& set(const std::string& name, const std::string& bytes) {
    for (auto& member : members) {
      if (member.first == name) {
        member.second = bytes;
        return *this;
      }
    }
    members.emplace_back(name, bytes);
    return *this;
  }
  // A text document with a title, a page of 21cm by 29.7cm and one
  // paragraph.
  static ODFPackage text(const std::string& mediaType = "application/vnd.oasis.opendocument.text") {
    ODFPackage package;
    package.mimetype = mediaType;
    package.set("META-INF/manifest.xml", manifestOf(mediaType))
        .set("meta.xml", metaXml("<dc:title>A title</dc:title>"))
        .set("styles.xml", stylesXml("<office:styles/><office:automatic-styles><style:page-layout style:name=\"pm1\">"
                                     "<style:page-layout-properties fo:page-width=\"21cm\" "
                                     "fo:page-height=\"29.7cm\"/></style:page-layout></office:automatic-styles>"
                                     "<office:master-styles><style:master-page style:name=\"Standard\" "
                                     "style:page-layout-name=\"pm1\"/></office:master-styles>"))
        .set("content.xml", contentXml("<text:p>Hello world</text:p>"));
    return package;
  }
};

// Writes `package` as `name` into the folder; its path.
inline std::string writePackage(const TestFolder& folder, const std::string& name, const ODFPackage& package) {
  const std::string work = name + ".members";
  runIn(folder, "rm -rf '" + work + "' && mkdir -p '" + work + "'");
  std::string list;
  for (const auto& [member, bytes] : package.members) {
    if (bytes.empty()) continue;
    const size_t slash = member.rfind('/');
    if (slash != std::string::npos) runIn(folder, "mkdir -p '" + work + "/" + member.substr(0, slash) + "'");
    folder.writeFile(work + "/" + member, bytes);
    list += " '" + member + "'";
  }
  std::string command = "rm -f '" + name + "' && cd '" + work + "'";
  if (!package.mimetype.empty()) {
    folder.writeFile(work + "/mimetype", package.mimetype);
    command += " && zip -X -0 -q '../" + name + "' mimetype";
  }
  command += " && zip -X -q '../" + name + "'" + list;
  runIn(folder, command);
  return folder.path(name);
}

// Module options holding binary values, as the filter keeps its settings;
// integer and text values are not kept. Lives on the test's stack.
class CBinaryOptions final : public CTestCounted<IOptions> {
 public:
  CBinaryOptions() : CTestCounted(IID_IOptions) {}

  void setBytes(const _GUID& option, const std::string& bytes) { m_values[CXString(option).getUTF8String()] = bytes; }
  // The stored bytes; "<none>" without a value.
  std::string bytes(const _GUID& option) const {
    const auto found = m_values.find(CXString(option).getUTF8String());
    return found == m_values.end() ? "<none>" : found->second;
  }

  tResultCode getOptionIntegerValue(_GUID, int*) override { return kcomFailure; }
  tResultCode getOptionStringValue(_GUID, unsigned short**) override { return kcomFailure; }
  tResultCode getOptionBinaryValueSize(_GUID option, unsigned* size) override {
    const auto found = m_values.find(CXString(option).getUTF8String());
    if (found == m_values.end()) return kcomFailure;
    *size = unsigned(found->second.size());
    return kcomSuccess;
  }
  tResultCode getOptionBinaryValue(_GUID option, void* buffer, unsigned size, unsigned* got) override {
    const auto found = m_values.find(CXString(option).getUTF8String());
    if (found == m_values.end() || size < found->second.size()) return kcomFailure;
    std::memcpy(buffer, found->second.data(), found->second.size());
    *got = unsigned(found->second.size());
    return kcomSuccess;
  }
  tResultCode setOptionIntegerValue(_GUID, int) override { return kcomFailure; }
  tResultCode setOptionStringValue(_GUID, unsigned short*) override { return kcomFailure; }
  tResultCode setOptionBinaryValue(_GUID option, void* data, unsigned size) override {
    ++writes;
    setBytes(option, std::string(static_cast<const char*>(data), size));
    return kcomSuccess;
  }
  tResultCode optionHasValue(_GUID option, int* has) override {
    *has = m_values.count(CXString(option).getUTF8String()) ? 1 : 0;
    return kcomSuccess;
  }

  unsigned writes = 0;

 private:
  void released(u32) override {}

  std::map<std::string, std::string> m_values;
};

// The ZIP store plug-in of the build as the packages' opener.
class OdfStoreTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
    ASSERT_TRUE(folder.ok());
    for (const char* path : {ERROR_CLASSES_MODULE, ZIP_STORE_MODULE, ODF_STORE_MODULE}) {
      const osFileSpec module(path);
      ASSERT_EQ(1, comregRegisterModule(&module)) << path;
    }
    CInterfacePtr<IPlugInModule> store;
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(CLSID_ZipStore, IID_IPlugInModule, reinterpret_cast<void**>(&store)));
    ASSERT_EQ(kcomSuccess, store->initialize(host.unknown(), &storeOptions));
    host.offerModule(CLSID_ZipStore, store);
    ASSERT_EQ(kcomSuccess, store->QueryInterface(IID_IODFAssetStore, reinterpret_cast<void**>(&odf)));
  }
  void TearDown() override {
    odf = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  std::string write(const std::string& name, const ODFPackage& package) { return writePackage(folder, name, package); }

  TestFolder folder;
  // Before the host, which holds the store that holds them.
  COptionsDouble storeOptions;
  CFilterTestHost host;
  CInterfacePtr<IODFAssetStore> odf;
};

}  // namespace odf_test

#endif  // ODF_STORE_TESTS_ODF_TEST_SUPPORT_H
