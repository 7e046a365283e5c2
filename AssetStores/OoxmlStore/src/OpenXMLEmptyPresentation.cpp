// The built-in empty presentation (OpenXMLEmptyPresentation.h), its parts
// written as text and deflated into a new package by the builder's entry
// writer (OpenXMLZipEntries.h).

#include "OpenXMLEmptyPresentation.h"

#include <string>
#include <utility>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "OpenXMLZipEntries.h"
#include "ZipUtils.h"
#include "comsComponentsFactory.h"

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string kNamespaces =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
const std::string kOfficeRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kPresentationTypes = "application/vnd.openxmlformats-officedocument.presentationml.";

std::string relation(const char* id, const std::string& type, const char* target) {
  return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
}

std::string relations(const std::string& body) {
  return kDeclaration + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

std::string overrideEntry(const char* part, const std::string& type) {
  return "<Override PartName=\"/" + std::string(part) + "\" ContentType=\"" + type + "\"/>";
}

// A plain theme: black on white, one face for headings and body, the
// three fill, line and effect styles every theme must list.
std::string theme(const char* name) {
  std::string colours;
  const std::pair<const char*, const char*> scheme[] = {
      {"dk1", "000000"},     {"lt1", "FFFFFF"},     {"dk2", "1F1F1F"},     {"lt2", "EEEEEE"},
      {"accent1", "3A6EA5"}, {"accent2", "C0504D"}, {"accent3", "9BBB59"}, {"accent4", "8064A2"},
      {"accent5", "4BACC6"}, {"accent6", "F79646"}, {"hlink", "0000FF"},   {"folHlink", "800080"}};
  for (const auto& [slot, value] : scheme) {
    colours += "<a:" + std::string(slot) + "><a:srgbClr val=\"" + value + "\"/></a:" + slot + ">";
  }
  const std::string fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  const std::string line = "<a:ln w=\"9525\">" + fill + "</a:ln>";
  const std::string effect = "<a:effectStyle><a:effectLst/></a:effectStyle>";
  const std::string font = "<a:latin typeface=\"Helvetica\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>";
  return kDeclaration + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"" + name +
         "\"><a:themeElements><a:clrScheme name=\"Plain\">" + colours +
         "</a:clrScheme><a:fontScheme name=\"Plain\"><a:majorFont>" + font + "</a:majorFont><a:minorFont>" + font +
         "</a:minorFont></a:fontScheme><a:fmtScheme name=\"Plain\"><a:fillStyleLst>" + fill + fill + fill +
         "</a:fillStyleLst><a:lnStyleLst>" + line + line + line + "</a:lnStyleLst><a:effectStyleLst>" + effect +
         effect + effect + "</a:effectStyleLst><a:bgFillStyleLst>" + fill + fill + fill +
         "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
}

// The shape tree of a part without shapes.
const std::string kEmptyTree =
    "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr/></p:spTree></p:cSld>";
const std::string kColourMap =
    "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
    "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
    "folHlink=\"folHlink\"/>";

const std::pair<const char*, std::string> parts[] = {
    {"_rels/.rels",
     relations(relation("rId1", kOfficeRelations + "officeDocument", "ppt/presentation.xml") +
               relation("rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                        "docProps/core.xml") +
               relation("rId3", kOfficeRelations + "extended-properties", "docProps/app.xml"))},
    {"docProps/app.xml",
     kDeclaration +
         "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
         "<Application>Velmora</Application><Slides>0</Slides><Notes>0</Notes></Properties>"},
    {"docProps/core.xml",
     kDeclaration +
         "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title></dc:title></cp:coreProperties>"},
    {"ppt/presentation.xml",
     kDeclaration + "<p:presentation " + kNamespaces +
         "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
         "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId2\"/></p:notesMasterIdLst>"
         "<p:sldSz cx=\"9144000\" cy=\"6858000\" type=\"screen4x3\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>"
         "</p:presentation>"},
    {"ppt/_rels/presentation.xml.rels",
     relations(relation("rId1", kOfficeRelations + "slideMaster", "slideMasters/slideMaster1.xml") +
               relation("rId2", kOfficeRelations + "notesMaster", "notesMasters/notesMaster1.xml") +
               relation("rId3", kOfficeRelations + "theme", "theme/theme1.xml") +
               relation("rId4", kOfficeRelations + "presProps", "presProps.xml") +
               relation("rId5", kOfficeRelations + "viewProps", "viewProps.xml") +
               relation("rId6", kOfficeRelations + "tableStyles", "tableStyles.xml"))},
    {"ppt/slideMasters/slideMaster1.xml",
     kDeclaration + "<p:sldMaster " + kNamespaces + ">" + kEmptyTree + kColourMap +
         "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
         "<p:txStyles><p:titleStyle/><p:bodyStyle/><p:otherStyle/></p:txStyles></p:sldMaster>"},
    {"ppt/slideMasters/_rels/slideMaster1.xml.rels",
     relations(relation("rId1", kOfficeRelations + "slideLayout", "../slideLayouts/slideLayout1.xml") +
               relation("rId2", kOfficeRelations + "theme", "../theme/theme1.xml"))},
    {"ppt/slideLayouts/slideLayout1.xml",
     kDeclaration + "<p:sldLayout " + kNamespaces + " type=\"blank\" preserve=\"1\">" + kEmptyTree +
         "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>"},
    {"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
     relations(relation("rId1", kOfficeRelations + "slideMaster", "../slideMasters/slideMaster1.xml"))},
    {"ppt/notesMasters/notesMaster1.xml",
     kDeclaration + "<p:notesMaster " + kNamespaces + ">" + kEmptyTree + kColourMap + "</p:notesMaster>"},
    {"ppt/notesMasters/_rels/notesMaster1.xml.rels",
     relations(relation("rId1", kOfficeRelations + "theme", "../theme/theme2.xml"))},
    {"ppt/theme/theme1.xml", theme("Plain")},
    {"ppt/theme/theme2.xml", theme("Plain Notes")},
    {"ppt/presProps.xml", kDeclaration + "<p:presentationPr " + kNamespaces + "/>"},
    {"ppt/viewProps.xml", kDeclaration + "<p:viewPr " + kNamespaces + "/>"},
    {"ppt/tableStyles.xml",
     kDeclaration +
         "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "def=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\"/>"},
    {"[Content_Types].xml",
     kDeclaration + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" +
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
         overrideEntry("ppt/presentation.xml", kPresentationTypes + "presentation.main+xml") +
         overrideEntry("ppt/slideMasters/slideMaster1.xml", kPresentationTypes + "slideMaster+xml") +
         overrideEntry("ppt/slideLayouts/slideLayout1.xml", kPresentationTypes + "slideLayout+xml") +
         overrideEntry("ppt/notesMasters/notesMaster1.xml", kPresentationTypes + "notesMaster+xml") +
         overrideEntry("ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml") +
         overrideEntry("ppt/theme/theme2.xml", "application/vnd.openxmlformats-officedocument.theme+xml") +
         overrideEntry("ppt/presProps.xml", kPresentationTypes + "presProps+xml") +
         overrideEntry("ppt/viewProps.xml", kPresentationTypes + "viewProps+xml") +
         overrideEntry("ppt/tableStyles.xml", kPresentationTypes + "tableStyles+xml") +
         overrideEntry("docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml") +
         overrideEntry("docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml") +
         "</Types>"},
};

}  // namespace

int writeEmptyPresentation(IDataStream* out) {
  if (!out || comFailed(out->setSize(0)) || comFailed(out->setPos(0))) return 0;
  CZipEntryList entries;
  for (const auto& [name, text] : parts) {
    CInterfacePtr<IDataStream> part;
    if (comFailed(createMemoryStreamInstance(&part)) || comFailed(part->write(text.data(), text.size())) ||
        comFailed(part->setPos(0)) || !zipAddStream(part, CXString(name), kOpenXMLNameEncoding, &entries)) {
      return 0;
    }
  }
  return entries.writeToStream(out);
}
