// Office Open XML packages laid out member by member: package and part
// relationships, content types, core and extended properties, and a small
// word-processing document made of them. The package reader's tests write
// them as folders and ZIP files; the seed maker of the package fuzz target
// frames their members.

#ifndef OOXML_STORE_TESTS_OFFICE_OPEN_XML_PACKAGE_LAYOUT_H
#define OOXML_STORE_TESTS_OFFICE_OPEN_XML_PACKAGE_LAYOUT_H

#include <map>
#include <string>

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

#endif  // OOXML_STORE_TESTS_OFFICE_OPEN_XML_PACKAGE_LAYOUT_H
