// The members of OpenDocument and older office XML packages as the
// OdfStore tests lay them out: the XML of the manifest, meta.xml,
// styles.xml and content.xml in either format's namespaces, and a
// package's members by name. The tests zip them (OdfTestSupport.h); the
// seed maker of the package fuzz target frames them.

#ifndef ODF_STORE_TESTS_ODF_PACKAGE_LAYOUT_H
#define ODF_STORE_TESTS_ODF_PACKAGE_LAYOUT_H

#include <string>
#include <utility>
#include <vector>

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

}  // namespace odf_test

#endif  // ODF_STORE_TESTS_ODF_PACKAGE_LAYOUT_H
