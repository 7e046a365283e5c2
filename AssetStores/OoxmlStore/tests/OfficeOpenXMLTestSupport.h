// What the package reader's tests share: packages laid out member by
// member (content types, package and part relationships, core and extended
// properties) and written as a folder, read through the built POSIX file
// store, or zipped by Info-ZIP zip and read through the ZIP archive object.

#ifndef OOXML_STORE_TESTS_OFFICE_OPEN_XML_TEST_SUPPORT_H
#define OOXML_STORE_TESTS_OFFICE_OPEN_XML_TEST_SUPPORT_H

#include <filesystem>
#include <map>
#include <string>

#include "OfficeOpenXMLPackage.h"
#include "ZipStoreTestSupport.h"

constexpr char kWordMain[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr char kRelationTypes[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// One Relationship element; `type` is the part after the namespace folder.
inline std::string relationship(const std::string& id, const std::string& type, const std::string& target,
                                bool external = false) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRelationTypes + type + "\" Target=\"" + target + "\"" +
         (external ? " TargetMode=\"External\"" : "") + "/>";
}
inline std::string relationships(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         entries + "</Relationships>";
}
inline std::string overrideEntry(const std::string& partName, const std::string& contentType) {
  return "<Override PartName=\"" + partName + "\" ContentType=\"" + contentType + "\"/>";
}
inline std::string defaultEntry(const std::string& extension, const std::string& contentType) {
  return "<Default Extension=\"" + extension + "\" ContentType=\"" + contentType + "\"/>";
}
inline std::string contentTypes(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" +
         defaultEntry("rels", "application/vnd.openxmlformats-package.relationships+xml") +
         defaultEntry("xml", "application/xml") + entries + "</Types>";
}
inline std::string coreProperties(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<cp:coreProperties "
         "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
         body + "</cp:coreProperties>";
}
inline std::string extendedProperties(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">" +
         body + "</Properties>";
}

// The members of one package by path.
struct PackageLayout {
  // A word-processing document with package relationships to its main part
  // and to core and extended properties, which hold `core` and `extended`.
  static PackageLayout document(const std::string& core = "", const std::string& extended = "") {
    PackageLayout layout;
    layout.members["_rels/.rels"] =
        relationships(relationship("rId1", "officeDocument", "word/document.xml") +
                      relationship("rId2", "metadata/core-properties", "docProps/core.xml") +
                      relationship("rId3", "extended-properties", "docProps/app.xml"));
    layout.members["[Content_Types].xml"] = contentTypes(overrideEntry("/word/document.xml", kWordMain));
    layout.members["word/document.xml"] = "<w:document xmlns:w=\"urn:w\"><w:body/></w:document>";
    layout.members["docProps/core.xml"] = coreProperties(core);
    layout.members["docProps/app.xml"] = extendedProperties(extended);
    return layout;
  }

  std::map<std::string, std::string> members;
};

class OfficeOpenXMLTest : public ZipStoreTest {
 protected:
  // The layout written as the folder `name` of the test folder, as a POSIX
  // folder access.
  tAccessRef folderPackage(const PackageLayout& layout, const std::string& name = "package") {
    writeLayout(layout, name);
    return host(name);
  }
  // The layout zipped into `name`.zip by zip, as a ZIP archive object.
  tAccessRef zipPackage(const PackageLayout& layout, const std::string& name = "package") {
    writeLayout(layout, name);
    if (!runIn(folder, "cd '" + name + "' && zip -q -r -X ../" + name + ".zip .")) return tAccessRef();
    return archive(name + ".zip");
  }

  void writeLayout(const PackageLayout& layout, const std::string& name) {
    for (const auto& [path, bytes] : layout.members) {
      const std::filesystem::path file = std::filesystem::path(folder.path(name)) / path;
      std::filesystem::create_directories(file.parent_path());
      folder.writeFile(name + "/" + path, bytes);
    }
    std::filesystem::create_directories(folder.path(name));
  }

  // The properties of the package, read with any kind and no limit on the
  // text.
  static int readAll(IAssetAccess* package, COpenXMLProperties* properties, unsigned* kind = nullptr) {
    return getOfficeOpenXMLProperties(package, kOXMLAnyKind, -1, properties, kind);
  }
};

inline std::string utf8(const CXString& text) { return text.getUTF8String(); }

#endif  // OOXML_STORE_TESTS_OFFICE_OPEN_XML_TEST_SUPPORT_H
