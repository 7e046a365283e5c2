// Office Open XML packages laid out member by member: package and part
// relationships, content types, core and extended properties, and a small
// word-processing document made of them. The package reader's tests write
// them as folders and ZIP files; the seed maker of the package fuzz target
// frames their members.

#ifndef OOXML_STORE_TESTS_OFFICE_OPEN_XML_PACKAGE_LAYOUT_H
#define OOXML_STORE_TESTS_OFFICE_OPEN_XML_PACKAGE_LAYOUT_H

#include <map>
#include <string>

// A main part's content type decides what kind the package is. As an Override for
// word/document.xml this one is expected to give kind 0, the word document.
constexpr char kOXMLWordMain[] = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
// This type is expected to give kind 2, the workbook.
constexpr char kWorkbookMain[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr char kPresentationMain[] =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
// As the namespace declarations of parts that other readers check.
inline const std::string kSpreadsheetNamespace = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
// The namespace constants are std::string rather than char arrays because root tags are joined as
// "<workbook " + kSpreadsheetNamespace, and two plain literals can't be added. They carry no blank
// of their own, so a start tag that takes both must put one between them.
inline const std::string kRelationsNamespace =
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
constexpr char kXPSSequence[] = "application/vnd.ms-package.xps-fixeddocumentsequence+xml";
// Ends in a slash so that relationship() can append the type directly: "image" gives
// ".../relationships/image", and "metadata/core-properties" keeps its inner slash.
constexpr char kRelationTypes[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// One Relationship element; `type` is the part after the namespace folder.
inline std::string relationship(const std::string& id, const std::string& type, const std::string& target,
                                bool external = false) {
  // Nothing is escaped, so id, type and target must already be valid inside a quoted XML
  // attribute. TargetMode is written for external targets only; without it the target is a part of
  // the package.
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRelationTypes + type + "\" Target=\"" + target + "\"" +
         (external ? " TargetMode=\"External\"" : "") + "/>";
}
// Takes relationship() elements joined in any number. An empty string still gives a well-formed
// part with an empty root.
inline std::string relationships(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         entries + "</Relationships>";
}
// The part name starts with a slash, "/word/document.xml", while the key of the same member in
// PackageLayout has none.
inline std::string overrideEntry(const std::string& partName, const std::string& contentType) {
  return "<Override PartName=\"" + partName + "\" ContentType=\"" + contentType + "\"/>";
}
// The extension goes in without its dot, as in defaultEntry("fdseq", kXPSSequence).
inline std::string defaultEntry(const std::string& extension, const std::string& contentType) {
  return "<Default Extension=\"" + extension + "\" ContentType=\"" + contentType + "\"/>";
}
// The defaults for rels and xml come before the caller's entries. A caller that passes another
// default for xml therefore gets a second one after the plain application/xml entry.
inline std::string contentTypes(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" +
         defaultEntry("rels", "application/vnd.openxmlformats-package.relationships+xml") +
         defaultEntry("xml", "application/xml") + entries + "</Types>";
}
// The body may use the prefixes cp, dc, dcterms and xsi, which are bound here. The tests cut this
// text at its closing cp:coreProperties tag to get a truncated part, so that tag has to keep its
// spelling.
inline std::string coreProperties(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<cp:coreProperties "
         "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
         body + "</cp:coreProperties>";
}
// The namespace is the default one, so properties in the body are written without a prefix, as in
// "<Pages>12</Pages>".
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
    // Returned by value, so each caller can replace or erase members freely. Empty arguments still
    // give both property parts with an empty root; a test that needs a part to be absent has to
    // erase its key.
    PackageLayout layout;
    // Targets here count from the package root, so "word/document.xml" is also the member's key.
    layout.members["_rels/.rels"] =
        relationships(relationship("rId1", "officeDocument", "word/document.xml") +
                      relationship("rId2", "metadata/core-properties", "docProps/core.xml") +
                      relationship("rId3", "extended-properties", "docProps/app.xml"));
    // Only the main part has an Override. The property parts are covered by the xml default that
    // contentTypes() adds.
    layout.members["[Content_Types].xml"] = contentTypes(overrideEntry("/word/document.xml", kOXMLWordMain));
    layout.members["word/document.xml"] = "<w:document xmlns:w=\"urn:w\"><w:body/></w:document>";
    layout.members["docProps/core.xml"] = coreProperties(core);
    layout.members["docProps/app.xml"] = extendedProperties(extended);
    return layout;
  }

  // A word-processing document with a header holding a picture, a font
  // table, an inline picture, an embedded object and a letter-size page.
  static PackageLayout wordDocument() {
    // Builds on document(): the package relationships, content types and empty property parts
    // stay, and only the main part's text is replaced below.
    PackageLayout layout = document();
    const std::string namespaces =
        "xmlns:w=\"urn:w\" xmlns:r=\"urn:r\" xmlns:a=\"urn:a\" xmlns:pic=\"urn:pic\" xmlns:v=\"urn:v\" "
        "xmlns:o=\"urn:o\" xmlns:wp=\"urn:wp\"";
    // The r:id and r:embed values are keys into the relationships part that follows: header rId2,
    // inline picture rId5, and for the object its preview rId6 and its data rId7. The page is
    // given in twentieths of a point: 12240 / 1440 = 8.5 inches by 15840 / 1440 = 11 inches.
    layout.members["word/document.xml"] =
        "<w:document " + namespaces + "><w:body>"
        "<w:p><w:r><w:t>Hello</w:t><w:tab/><w:t>world</w:t></w:r></w:p>"
        "<w:p><w:r><w:drawing><wp:inline><wp:docPr id=\"1\" name=\"Inline\"/><a:graphic><a:graphicData>"
        "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"photo.png\"/></pic:nvPicPr>"
        "<pic:blipFill><a:blip r:embed=\"rId5\"/></pic:blipFill></pic:pic>"
        "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>"
        "<w:p><w:r><w:object><v:shape><v:imagedata r:id=\"rId6\"/></v:shape><o:OLEObject r:id=\"rId7\"/></w:object>"
        "<w:t>after</w:t></w:r></w:p>"
        "<w:sectPr><w:headerReference r:id=\"rId2\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>"
        "</w:body></w:document>";
    // Targets are relative to the folder of the main part, so "media/photo.png" means
    // word/media/photo.png. The pictures and the object are not members themselves. No element of
    // the document names rId3; the font table is reachable by its relationship type alone.
    layout.members["word/_rels/document.xml.rels"] =
        relationships(relationship("rId2", "header", "header1.xml") + relationship("rId3", "fontTable", "fontTable.xml") +
                      relationship("rId5", "image", "media/photo.png") + relationship("rId6", "image", "media/ole.emf") +
                      relationship("rId7", "oleObject", "embeddings/object.bin"));
    layout.members["word/header1.xml"] =
        "<w:hdr xmlns:w=\"urn:w\"><w:p><w:r><w:t>Head</w:t></w:r></w:p></w:hdr>";
    // Relationship ids are local to their part: this rId1 has nothing to do with the ids of the
    // document or the package. The header's text does not refer to it, so the picture is known
    // from this relationship only.
    layout.members["word/_rels/header1.xml.rels"] = relationships(relationship("rId1", "image", "media/logo.png"));
    // The first font has a panose element and the second is an empty element, so both forms occur.
    layout.members["word/fontTable.xml"] =
        "<w:fonts xmlns:w=\"urn:w\"><w:font w:name=\"Calibri\"><w:panose1 w:val=\"0\"/></w:font>"
        "<w:font w:name=\"Times New Roman\"/></w:fonts>";
    return layout;
  }

  // A workbook of three sheets: the first with shared strings, a number and
  // a drawing with a picture, the second with a boolean, the third's part
  // missing; styles with two fonts.
  static PackageLayout workbook() {
    // Starts empty instead of from document(), so the package has no property parts and no
    // relationships to them.
    PackageLayout layout;
    layout.members["_rels/.rels"] = relationships(relationship("rId1", "officeDocument", "xl/workbook.xml"));
    const std::string spreadsheetTypes = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    // The sheet that is missing has no Override either; only the parts present are listed.
    layout.members["[Content_Types].xml"] =
        contentTypes(overrideEntry("/xl/workbook.xml", kWorkbookMain) +
                     overrideEntry("/xl/sharedStrings.xml", spreadsheetTypes + "sharedStrings+xml") +
                     overrideEntry("/xl/styles.xml", spreadsheetTypes + "styles+xml") +
                     overrideEntry("/xl/worksheets/sheet1.xml", spreadsheetTypes + "worksheet+xml") +
                     overrideEntry("/xl/worksheets/sheet2.xml", spreadsheetTypes + "worksheet+xml"));
    // The sheet ids 1, 4 and 7 differ from the positions 1, 2 and 3, and the third sheet uses
    // rId5. Code that took a position or a sheet id for the relationship would reach the wrong
    // part.
    layout.members["xl/workbook.xml"] =
        "<workbook " + kSpreadsheetNamespace + " " + kRelationsNamespace + "><sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/>"
        "<sheet name=\"Second\" sheetId=\"4\" r:id=\"rId2\"/><sheet name=\"Gone\" sheetId=\"7\" r:id=\"rId5\"/>"
        "</sheets></workbook>";
    // rId5 resolves to xl/worksheets/none.xml, which is no member, so the sheet named Gone has a
    // relationship but no part.
    layout.members["xl/_rels/workbook.xml.rels"] = relationships(
        relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
        relationship("rId2", "worksheet", "worksheets/sheet2.xml") +
        relationship("rId3", "sharedStrings", "sharedStrings.xml") + relationship("rId4", "styles", "styles.xml") +
        relationship("rId5", "worksheet", "worksheets/none.xml"));
    // Cells refer to these strings by position from zero. Entry 0 is "x"; entry 1 is split into
    // two runs, "hel" and "lo", which together make "hello".
    layout.members["xl/sharedStrings.xml"] =
        "<sst " + kSpreadsheetNamespace + "><si><t>x</t></si><si><r><t>hel</t></r><r><t>lo</t></r></si></sst>";
    // The name element in cellXfs lies outside fonts on purpose of contrast: the part has two
    // fonts, Calibri and Arial, although it has three name elements.
    layout.members["xl/styles.xml"] =
        "<styleSheet " + kSpreadsheetNamespace + "><fonts><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
        "<font><name val=\"Arial\"/></font></fonts><cellXfs><xf><name val=\"No font\"/></xf></cellXfs></styleSheet>";
    // A1 has type s, so its 0 is an index into the shared strings and stands for "x"; C2 has no
    // type, so its 5 is the number itself. The dimension A1:D10 is wider than the two cells
    // filled.
    layout.members["xl/worksheets/sheet1.xml"] =
        "<worksheet " + kSpreadsheetNamespace + " " + kRelationsNamespace + "><dimension ref=\"A1:D10\"/><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\"><c r=\"C2\"><v>5</v></c></row>"
        "</sheetData><drawing r:id=\"rId1\"/></worksheet>";
    // The target climbs out of xl/worksheets, so it resolves to xl/drawings/drawing1.xml.
    layout.members["xl/worksheets/_rels/sheet1.xml.rels"] =
        relationships(relationship("rId1", "drawing", "../drawings/drawing1.xml"));
    // Anchor columns and rows count from zero: column 7 and row 12 are cell H13. The offsets are
    // incomplete, with a colOff only in the from corner and no rowOff in either.
    layout.members["xl/drawings/drawing1.xml"] =
        "<xdr:wsDr xmlns:xdr=\"urn:x\" xmlns:a=\"urn:a\" " + kRelationsNamespace + "><xdr:twoCellAnchor>"
        "<xdr:from><xdr:col>7</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>12</xdr:row></xdr:from>"
        "<xdr:to><xdr:col>9</xdr:col><xdr:row>20</xdr:row></xdr:to>"
        "<xdr:pic><xdr:blipFill><a:blip r:embed=\"rId1\"/></xdr:blipFill></xdr:pic></xdr:twoCellAnchor></xdr:wsDr>";
    // Resolves to xl/media/image1.png, which is not a member; the picture exists by name only.
    layout.members["xl/drawings/_rels/drawing1.xml.rels"] =
        relationships(relationship("rId1", "image", "../media/image1.png"));
    // A1 is shared string 1, "hello", and B1 has type b, so its 1 means true. The same digit thus
    // stands for two different values in one row.
    layout.members["xl/worksheets/sheet2.xml"] =
        "<worksheet " + kSpreadsheetNamespace + "><dimension ref=\"A1:B1\"/><sheetData><row r=\"1\">"
        "<c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>1</v></c></row></sheetData></worksheet>";
    return layout;
  }

  // A presentation of two slides, the second's part missing. The first has
  // a title, notes, a named picture and a video with its poster picture;
  // its layout and master have a picture each, the master text styles.
  static PackageLayout presentation() {
    PackageLayout layout;
    const std::string namespaces = "xmlns:p=\"urn:p\" xmlns:a=\"urn:a\" xmlns:r=\"urn:r\"";
    layout.members["_rels/.rels"] = relationships(relationship("rId1", "officeDocument", "ppt/presentation.xml"));
    // Slides, notes, layout and master get no Override and fall under the xml default.
    layout.members["[Content_Types].xml"] = contentTypes(overrideEntry("/ppt/presentation.xml", kPresentationMain));
    // The list has three entries: rId2 leads to the slide that exists, rId3 to a part that is no
    // member, and rId9 to no relationship at all. The slide size is in units of 914400 to the
    // inch, so 9144000 by 6858000 is 10 by 7.5 inches.
    layout.members["ppt/presentation.xml"] =
        "<p:presentation " + namespaces + "><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/>"
        "<p:sldId id=\"257\" r:id=\"rId3\"/><p:sldId id=\"258\" r:id=\"rId9\"/></p:sldIdLst>"
        "<p:sldSz cx=\"9144000\" cy=\"6858000\"/></p:presentation>";
    // The master takes rId1, so slide numbers and relationship ids are one apart.
    layout.members["ppt/_rels/presentation.xml.rels"] =
        relationships(relationship("rId1", "slideMaster", "slideMasters/slideMaster1.xml") +
                      relationship("rId2", "slide", "slides/slide1.xml") +
                      relationship("rId3", "slide", "slides/slide2.xml"));
    // The clip needs two relationships, rId3 for the video and rId4 for its poster, while Picture
    // 3 has rId2 alone and an empty description. The title's run names a Latin and an East Asian
    // typeface.
    layout.members["ppt/slides/slide1.xml"] =
        "<p:sld " + namespaces + "><p:cSld><p:spTree>"
        "<p:sp><p:txBody><a:p><a:r><a:rPr lang=\"en-US\"><a:latin typeface=\"Verdana\"/><a:ea typeface=\"SimSun\"/>"
        "</a:rPr><a:t>Title</a:t></a:r></a:p></p:txBody></p:sp>"
        "<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"Picture 3\" descr=\"\"/></p:nvPicPr>"
        "<p:blipFill><a:blip r:embed=\"rId2\"/></p:blipFill></p:pic>"
        "<p:pic><p:nvPicPr><p:cNvPr id=\"5\" name=\"Clip\"/><p:nvPr><a:videoFile r:link=\"rId3\"/></p:nvPr></p:nvPicPr>"
        "<p:blipFill><a:blip r:embed=\"rId4\"/></p:blipFill></p:pic>"
        "</p:spTree></p:cSld></p:sld>";
    // Notes and layout are not mentioned in the slide's XML; only the relationship types lead to
    // them. The media targets resolve to ppt/media, of which no file is a member.
    layout.members["ppt/slides/_rels/slide1.xml.rels"] = relationships(
        relationship("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
        relationship("rId2", "image", "../media/image1.png") + relationship("rId3", "video", "../media/movie.mp4") +
        relationship("rId4", "image", "../media/poster.png") +
        relationship("rId5", "notesSlide", "../notesSlides/notesSlide1.xml"));
    layout.members["ppt/notesSlides/notesSlide1.xml"] =
        "<p:notes " + namespaces + "><p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>Speak</a:t></a:r></a:p>"
        "</p:txBody></p:sp></p:spTree></p:cSld></p:notes>";
    layout.members["ppt/slideLayouts/slideLayout1.xml"] = "<p:sldLayout " + namespaces + "/>";
    // The layout leads on to the master, so slide, layout and master form a chain of
    // relationships. The layout's own XML is an empty element, which leaves its picture to this
    // part.
    layout.members["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] =
        relationships(relationship("rId1", "slideMaster", "../slideMasters/slideMaster1.xml") +
                      relationship("rId2", "image", "../media/layout.png"));
    // "+mj-ea" is a reference to a theme's major East Asian font, not a typeface name, and the
    // package has no theme part to resolve it.
    layout.members["ppt/slideMasters/slideMaster1.xml"] =
        "<p:sldMaster " + namespaces + "><p:cSld><p:spTree/></p:cSld><p:txStyles><p:titleStyle><a:lvl1pPr>"
        "<a:defRPr><a:latin typeface=\"Georgia\"/><a:ea typeface=\"+mj-ea\"/></a:defRPr></a:lvl1pPr></p:titleStyle>"
        "</p:txStyles></p:sldMaster>";
    layout.members["ppt/slideMasters/_rels/slideMaster1.xml.rels"] =
        relationships(relationship("rId1", "image", "../media/master.png"));
    return layout;
  }

  // An XPS sequence of one document with three pages: glyph runs and an
  // image brush, a page of its own size, and a missing page. The font and
  // the image the pages name are not members.
  static PackageLayout xps() {
    PackageLayout layout;
    // The leading blank lets this follow a tag name or the last attribute directly.
    const std::string xmlns = " xmlns=\"http://schemas.microsoft.com/xps/2005/06\"";
    // Written out because relationship() would put its own prefix before the type, and this type
    // lies in another namespace. The leading slash makes the target count from the package root.
    layout.members["_rels/.rels"] = relationships(
        "<Relationship Id=\"R1\" Type=\"http://schemas.microsoft.com/xps/2005/06/fixedrepresentation\" "
        "Target=\"/FixedDocumentSequence.fdseq\"/>");
    layout.members["[Content_Types].xml"] = contentTypes(defaultEntry("fdseq", kXPSSequence));
    layout.members["FixedDocumentSequence.fdseq"] =
        "<FixedDocumentSequence" + xmlns + "><DocumentReference Source=\"/Documents/1/FixedDocument.fdoc\"/>"
        "</FixedDocumentSequence>";
    // The page sources are relative to Documents/1, so the first is the member
    // Documents/1/Pages/1.fpage. The last one names no member.
    layout.members["Documents/1/FixedDocument.fdoc"] =
        "<FixedDocument" + xmlns + "><PageContent Source=\"Pages/1.fpage\"/><PageContent Source=\"Pages/2.fpage\"/>"
        "<PageContent Source=\"Pages/missing.fpage\"/></FixedDocument>";
    // Sizes are in 1/96 inch: 816 by 1056 is 8.5 by 11 inches. "Hello" and "world" share OriginY
    // 100 and so stand on one line, while "Next" at 140 starts another.
    layout.members["Documents/1/Pages/1.fpage"] =
        "<FixedPage xml:lang=\"en-US\" Width=\"816\" Height=\"1056\"" + xmlns + ">"
        "<Glyphs FontUri=\"/Resources/font.ttf\" OriginX=\"10\" OriginY=\"100\" FontRenderingEmSize=\"20\" UnicodeString=\"Hello\"/>"
        "<Glyphs FontUri=\"/Resources/font.ttf\" OriginX=\"70\" OriginY=\"100\" FontRenderingEmSize=\"20\" UnicodeString=\"world\"/>"
        "<Glyphs FontUri=\"/Resources/font.ttf\" OriginX=\"10\" OriginY=\"140\" FontRenderingEmSize=\"20\" UnicodeString=\"Next\"/>"
        "<Path Data=\"M 0,0 L 10,0 10,10 z\"><Path.Fill><ImageBrush ImageSource=\"/Resources/image.png\" "
        "Viewbox=\"0,0,10,10\" Viewport=\"0,0,10,10\"/></Path.Fill></Path></FixedPage>";
    // 96 by 192 is a page of 1 by 2 inches, unlike the first, so a size carried over from page to
    // page would show.
    layout.members["Documents/1/Pages/2.fpage"] =
        "<FixedPage xml:lang=\"en-US\" Width=\"96\" Height=\"192\"" + xmlns + ">"
        "<Glyphs FontUri=\"/Resources/font.ttf\" OriginX=\"10\" OriginY=\"10\" FontRenderingEmSize=\"12\" UnicodeString=\"Two\"/></FixedPage>";
    return layout;
  }

  // Keys are paths with forward slashes and no leading slash. Assigning to a key again replaces
  // the member, and iteration runs in byte order of the paths, not in the order they were added.
  std::map<std::string, std::string> members;
};

#endif  // OOXML_STORE_TESTS_OFFICE_OPEN_XML_PACKAGE_LAYOUT_H
