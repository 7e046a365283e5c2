// Presentation packages for the worker's tests, laid out member by member
// (OfficeOpenXMLPackageLayout.h) with the real namespaces: slides on two
// layouts of a first master, a second master with a layout of its own, a
// notes master, notes slides, a theme, a picture that slides 1 and 3 share
// and one that only slide 3 uses, and extended properties with a Slides
// value. And the structural check of a written package, a Python script
// over zipfile and ElementTree.

#ifndef OOXML_STORE_TESTS_OPEN_XML_PRESENTATION_LAYOUT_H
#define OOXML_STORE_TESTS_OPEN_XML_PRESENTATION_LAYOUT_H

#include <string>

#include "OfficeOpenXMLPackageLayout.h"

// Builds presentation packages in memory as a set of named members and supplies a Python script
// that checks a written package file. One function fills the members in a single pass, with
// options switching the second master, notes master and extended properties on or off. Three
// strings grow along the way: the content type overrides, the presentation's relationships and its
// id lists. The presentation part, its relationships and the content types are therefore stored at
// the end, when those strings are complete. A part has to agree in three places: its member, its
// content type and the relationship that leads to it.
constexpr char kPresentationNamespaces[] =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// A prefix that ends in a dot. Callers append the rest, so types + "slide+xml" gives the full
// content type of a slide.
constexpr char kPresentationTypes[] = "application/vnd.openxmlformats-officedocument.presentationml.";

// Tests fill this by position, as in PresentationOptions{3, false, false, true, "3"}, so a field
// inserted or moved here changes what those calls mean.
struct PresentationOptions {
  int slides = 5;
  bool secondMaster = true;
  bool notesMaster = true;
  bool extendedProperties = true;
  // Independent of slides: by default the extended properties say 7 while the package holds 5
  // slides, so a result shows which of the two was read. The text goes into the XML unescaped.
  std::string slidesValue = "7";
};

// A part as the writers of packages write it, with its XML declaration.
inline std::string xmlPart(const std::string& body) {
  // The declaration has to be the very first bytes of the part, so body must be a root element
  // without a declaration of its own.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + body;
}

// The lists go in ahead of the slide size, where the schema puts them: masters, then notes
// masters, then slides. The caller must join them in that order.
inline std::string presentationPart(const std::string& lists) {
  // The root declares a prefix, p14, bound to an unfamiliar namespace and marks it ignorable, so
  // readers have to get past markup they do not know. The slide height 6858000.4 is not a whole
  // number, which a reader of sizes has to cope with too.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<p:presentation " +
         std::string(kPresentationNamespaces) +
         " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
         " xmlns:p14=\"urn:later\" mc:Ignorable=\"p14\" mc:PreserveAttributes=\"p14:x\">" +
         lists + "<p:sldSz cx=\"9144000\" cy=\"6858000.4\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>";
}

// With the defaults this gives five slides with a notes slide apiece, three layouts, two masters
// and one notes master. Layout 3 belongs to the second master and no slide uses it.
inline PackageLayout presentationPackage(const PresentationOptions& o = PresentationOptions()) {
  PackageLayout layout;
  const std::string ns = kPresentationNamespaces;
  const std::string types = kPresentationTypes;
  auto& m = layout.members;
  // The core properties relationship is written out in full because its type lies in the package
  // namespace, not in the officeDocument one that the short type names stand for.
  std::string packageRelations = relationship("rId1", "officeDocument", "ppt/presentation.xml") +
                                 "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
                                 "metadata/core-properties\" Target=\"docProps/core.xml\"/>";
  // only3.png gets an override of its own although the png default at the end would cover it. The
  // other two pictures rely on that default, so both ways of typing a part occur.
  std::string overrides = overrideEntry("/ppt/presentation.xml", kPresentationMain) +
                          overrideEntry("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml") +
                          overrideEntry("/ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml") +
                          overrideEntry("/ppt/media/only3.png", "image/png");
  // Relationship, override and member go in together. With the relationship or the override but no
  // member, the check script reports a dangling target or an override for a missing part.
  if (o.extendedProperties) {
    packageRelations += relationship("rId3", "extended-properties", "docProps/app.xml");
    overrides += overrideEntry("/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
    m["docProps/app.xml"] = extendedProperties("<Application>Tests</Application><Slides>" + o.slidesValue +
                                               "</Slides><Notes>1</Notes>");
  }
  // Stored after the option above, since that may still have added rId3.
  m["_rels/.rels"] = relationships(packageRelations);
  m["docProps/core.xml"] = coreProperties("<dc:title>Deck</dc:title>");
  m["ppt/theme/theme1.xml"] = xmlPart("<a:theme " + ns + " name=\"Plain\"><a:themeElements/></a:theme>");
  m["ppt/media/shared.png"] = "shared picture bytes";
  m["ppt/media/only3.png"] = "picture of slide three";
  m["ppt/media/master.png"] = "picture of the master";

  std::string presentationRelations = relationship("rId1", "slideMaster", "slideMasters/slideMaster1.xml") +
                                      relationship("rId2", "theme", "theme/theme1.xml");
  std::string masterList = "<p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>";
  // Layout 3 exists just with the second master, because its relationship leads to
  // slideMaster2.xml.
  const int layouts = o.secondMaster ? 3 : 2;
  for (int k = 1; k <= layouts; ++k) {
    const std::string name = "slideLayout" + std::to_string(k) + ".xml";
    // Layouts 1 and 2 lead back to master 1 and layout 3 to master 2, matching the layout lists
    // given to the master calls below.
    const int master = k == 3 ? 2 : 1;
    m["ppt/slideLayouts/" + name] = xmlPart("<p:sldLayout " + ns + "><p:cSld name=\"Layout " + std::to_string(k) + "\"/></p:sldLayout>");
    m["ppt/slideLayouts/_rels/" + name + ".rels"] =
        relationships(relationship("rId1", "slideMaster", "../slideMasters/slideMaster" + std::to_string(master) + ".xml"));
    overrides += overrideEntry("/ppt/slideLayouts/" + name, types + "slideLayout+xml");
  }
  // Works on m and overrides by reference, so it has to run before the content types are stored.
  // The r:id values in layoutList must be ids that relations defines.
  auto master = [&](int k, const std::string& layoutList, const std::string& relations) {
    const std::string name = "slideMaster" + std::to_string(k) + ".xml";
    m["ppt/slideMasters/" + name] = xmlPart("<p:sldMaster " + ns + "><p:cSld/><p:sldLayoutIdLst>" + layoutList +
                                    "</p:sldLayoutIdLst><p:txStyles/></p:sldMaster>");
    // The theme's id is rIdT so that it cannot clash with the numbered ids callers pass, rId1 to
    // rId3 for the first master. Both masters share the one theme part.
    m["ppt/slideMasters/_rels/" + name + ".rels"] =
        relationships(relations + relationship("rIdT", "theme", "../theme/theme1.xml"));
    overrides += overrideEntry("/ppt/slideMasters/" + name, types + "slideMaster+xml");
  };
  // Master and layout ids share one number space from 2^31 = 2147483648 up. Master 1 takes ...648,
  // its layouts ...649 and ...650, master 2 ...651 and its layout ...652. The check script fails
  // on a repeated or smaller number.
  master(1,
         "<p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/><p:sldLayoutId id=\"2147483650\" r:id=\"rId2\"/>",
         relationship("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
             relationship("rId2", "slideLayout", "../slideLayouts/slideLayout2.xml") +
             relationship("rId3", "image", "../media/master.png"));
  if (o.secondMaster) {
    master(2, "<p:sldLayoutId id=\"2147483652\" r:id=\"rId1\"/>",
           relationship("rId1", "slideLayout", "../slideLayouts/slideLayout3.xml"));
    presentationRelations += relationship("rId3", "slideMaster", "slideMasters/slideMaster2.xml");
    masterList += "<p:sldMasterId id=\"2147483651\" r:id=\"rId3\"/>";
  }
  std::string lists = "<p:sldMasterIdLst>" + masterList + "</p:sldMasterIdLst>";
  // The list is appended after the master list and before the slide list, as the schema orders
  // them.
  if (o.notesMaster) {
    m["ppt/notesMasters/notesMaster1.xml"] = xmlPart("<p:notesMaster " + ns + "><p:cSld/></p:notesMaster>");
    m["ppt/notesMasters/_rels/notesMaster1.xml.rels"] = relationships(relationship("rId1", "theme", "../theme/theme1.xml"));
    overrides += overrideEntry("/ppt/notesMasters/notesMaster1.xml", types + "notesMaster+xml");
    presentationRelations += relationship("rId4", "notesMaster", "notesMasters/notesMaster1.xml");
    lists += "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId4\"/></p:notesMasterIdLst>";
  }
  std::string slideList;
  for (int k = 1; k <= o.slides; ++k) {
    const std::string name = "slide" + std::to_string(k) + ".xml";
    // Slides start at rId11, clear of rId1 to rId4, which the masters, theme and notes master use
    // in the same relationships part.
    const std::string id = "rId" + std::to_string(10 + k);
    m["ppt/slides/" + name] = xmlPart("<p:sld " + ns + "><p:cSld name=\"Slide " + std::to_string(k) + "\"/></p:sld>");
    // Slide 2 alone sits on layout 2; the others use layout 1.
    std::string relations =
        relationship("rId1", "slideLayout", "../slideLayouts/slideLayout" + std::string(k == 2 ? "2" : "1") + ".xml");
    // With fewer than three slides, only3.png stays a member that no slide refers to, and
    // shared.png has slide 1 as its one user.
    if (k == 1 || k == 3) relations += relationship("rId2", "image", "../media/shared.png");
    if (k == 3) relations += relationship("rId3", "image", "../media/only3.png");
    // The target lies outside the package, so it must not be looked up as a member.
    relations += relationship("rId9", "hyperlink", "https://example.com/", true);
    // Slide and notes slide refer to each other, so code that follows relationships from part to
    // part meets a cycle and has to remember where it has been.
    if (o.notesMaster) {
      const std::string notes = "notesSlide" + std::to_string(k) + ".xml";
      relations += relationship("rId4", "notesSlide", "../notesSlides/" + notes);
      m["ppt/notesSlides/" + notes] = xmlPart("<p:notes " + ns + "><p:cSld/></p:notes>");
      m["ppt/notesSlides/_rels/" + notes + ".rels"] =
          relationships(relationship("rId1", "notesMaster", "../notesMasters/notesMaster1.xml") +
                        relationship("rId2", "slide", "../slides/" + name));
      overrides += overrideEntry("/ppt/notesSlides/" + notes, types + "notesSlide+xml");
    }
    m["ppt/slides/_rels/" + name + ".rels"] = relationships(relations);
    overrides += overrideEntry("/ppt/slides/" + name, types + "slide+xml");
    presentationRelations += relationship(id, "slide", "slides/" + name);
    // Slide ids begin at 256, the lowest the check script accepts: slide 1 gets 255 + 1 = 256 and
    // slide 5 gets 260.
    slideList += "<p:sldId id=\"" + std::to_string(255 + k) + "\" r:id=\"" + id + "\"/>";
  }
  // Without slides the list element is left out rather than written empty.
  if (o.slides) lists += "<p:sldIdLst>" + slideList + "</p:sldIdLst>";
  m["ppt/presentation.xml"] = presentationPart(lists);
  m["ppt/_rels/presentation.xml.rels"] = relationships(presentationRelations);
  // Must follow the last addition to overrides; a part added later would lack its own content
  // type.
  m["[Content_Types].xml"] = contentTypes(defaultEntry("png", "image/png") + overrides);
  return layout;
}

// Checks the package file named by argv[1]: it reads whole, every member
// ending in .xml or .rels is XML, "[Content_Types].xml" is the last entry
// and types every entry, every internal relationship target is an entry,
// every slide is listed once with an id in [256, 2^31), and master and
// layout ids are unique and at least 2^31. Prints what is wrong.
constexpr char kPackageCheckScript[] = R"PY(
import sys, zipfile, posixpath, xml.etree.ElementTree as ET
P = '{http://schemas.openxmlformats.org/presentationml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
CT = '{http://schemas.openxmlformats.org/package/2006/content-types}'
PR = '{http://schemas.openxmlformats.org/package/2006/relationships}'
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
assert bad is None, 'damaged entry %s' % bad
names = z.namelist()
assert len(names) == len(set(names)), 'an entry name twice'
assert names[-1] == '[Content_Types].xml', 'content types not last'
xml = {n: ET.fromstring(z.read(n)) for n in names if n.endswith('.xml') or n.endswith('.rels')}
types = xml['[Content_Types].xml']
defaults = {d.get('Extension') for d in types.iter(CT + 'Default')}
overrides = {o.get('PartName').lstrip('/') for o in types.iter(CT + 'Override')}
for n in names:
  if n == '[Content_Types].xml': continue
  assert n in overrides or n.rsplit('.', 1)[-1] in defaults, 'no content type for ' + n
for o in overrides: assert o in names, 'override for a missing part ' + o
def targets(part):
  folder = posixpath.dirname(part)
  base = posixpath.dirname(folder) if folder.endswith('_rels') else folder
  source = posixpath.join(base, posixpath.basename(part)[:-5])
  out = {}
  for r in xml[part].iter(PR + 'Relationship'):
    if r.get('TargetMode') == 'External': continue
    t = r.get('Target')
    out[r.get('Id')] = t.lstrip('/') if t.startswith('/') else posixpath.normpath(posixpath.join(posixpath.dirname(source), t))
  return out
for n in names:
  if n.endswith('.rels'):
    for t in targets(n).values(): assert t in names, 'dangling target %s in %s' % (t, n)
main = [r.get('Target') for r in xml['_rels/.rels'] if r.get('Type').endswith('/officeDocument')][0].lstrip('/')
pres = xml[main]
rels = targets(posixpath.join(posixpath.dirname(main), '_rels', posixpath.basename(main) + '.rels'))
ids = [int(s.get('id')) for s in pres.iter(P + 'sldId')]
slides = [rels[s.get(R + 'id')] for s in pres.iter(P + 'sldId')]
assert all(256 <= i < 2**31 for i in ids) and len(set(ids)) == len(ids), 'slide ids %s' % ids
assert len(set(slides)) == len(slides), 'a slide listed twice'
for n in names:
  if n.startswith('ppt/slides/slide') and n.endswith('.xml'): assert n in slides, 'slide not listed ' + n
master_ids = [int(s.get('id')) for s in pres.iter(P + 'sldMasterId')]
for n, root in xml.items():
  if root.tag == P + 'sldMaster': master_ids += [int(s.get('id')) for s in root.iter(P + 'sldLayoutId')]
assert all(i >= 2**31 for i in master_ids) and len(set(master_ids)) == len(master_ids), 'master ids %s' % master_ids
)PY";

#endif  // OOXML_STORE_TESTS_OPEN_XML_PRESENTATION_LAYOUT_H
