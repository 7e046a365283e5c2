// The test-only presentation writer (PresentationBuilder.h). The record
// layout is that of the binary presentation format as other programs read
// it: pages inside a drawing of shape containers, text in text boxes, the
// BLIP store inside the drawing group.

#include "PresentationBuilder.h"

#include <zlib.h>

#include "CompoundFileBuilder.h"

using propertyset::le16;
using propertyset::le32;

// Builds the bytes of binary presentations from the inside out: small helpers encode single
// records, containers join the encoded children, and shapes and pages are containers of those.
// presentationStreams lays the pages, the document container, the persist directory and the user
// edit one after another in a single stream, noting offsets as it goes, and fills a second stream
// with pictures. presentationFile wraps the streams in a compound file, while fuzzInputOf joins
// them flat. Lengths are taken from finished bodies, so a child has to be complete before its
// parent is made. The functions keep no state between calls.
std::string utf16(const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text) bytes += le16(u16(unit));
  return bytes;
}

namespace {

std::string zeros(size_t count) { return std::string(count, '\0'); }

// Packs version into the low 4 bits and instance into the 12 above: version 0xF with instance 2
// gives 0x002F. `length` counts the body alone, not these 8 bytes.
std::string header(u16 type, u16 instance, u8 version, u32 length) {
  return le16(u16(version | instance << 4)) + le16(type) + le32(length);
}

// A page's drawing with `shapes` in its group.
std::string drawing(const std::vector<std::string>& shapes) {
  // The group's own record has to come first; the page's shapes follow it as siblings.
  std::vector<std::string> group = {pptAtom(0xF009, 0, zeros(16), 1)};
  group.insert(group.end(), shapes.begin(), shapes.end());
  return pptContainer(0x040C, 0,
                      {pptContainer(0xF002, 0, {pptAtom(0xF008, 0, zeros(8)), pptContainer(0xF003, 0, group)})});
}

std::string compressed(const std::string& bytes) {
  // compressBound gives the worst case, so the buffer is large enough before the real size is
  // known. compress2 then overwrites `size` with the bytes written, and the resize cuts off the
  // unused tail.
  uLongf size = compressBound(uLong(bytes.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
            uLong(bytes.size()), 9);
  out.resize(size);
  return out;
}

// The BLIP store entry of a BLIP of `size` bytes at `offset` in "Pictures".
std::string blipStoreEntry(const PptBlip& blip, u32 size, u32 offset) {
  // The code depends on the BLIP's instance: 0x46A and 0x46B give 5, 0x6E0 gives 6, the rest 7. It
  // is written twice in the body and again as the entry's instance.
  const u8 kind = blip.kind == 0x46A || blip.kind == 0x46B ? 5 : blip.kind == 0x6E0 ? 6 : 7;
  const std::string body =
      std::string{char(kind), char(kind)} + blip.uid + le16(0xFF) + le32(size) + le32(1) + le32(offset) + zeros(4);
  return pptAtom(0xF007, kind, body, 2);
}

}  // namespace

// ---- Records

std::string pptAtom(u16 type, u16 instance, const std::string& body, u8 version) {
  return header(type, instance, version, u32(body.size())) + body;
}

// Version 0xF marks a record whose body is other records. With no children the result is a bare
// header of length 0.
std::string pptContainer(u16 type, u16 instance, const std::vector<std::string>& children) {
  std::string body;
  for (const std::string& child : children) body += child;
  return header(type, instance, 0xF, u32(body.size())) + body;
}

// `editOffset` must be where the user edit atom starts in the document stream, since a reader
// begins there. The zero byte is added as a char because a string literal would end at it.
std::string currentUserAtom(u32 editOffset, u32 token) {
  return pptAtom(
      0x0FF6, 0,
      le32(20) + le32(token) + le32(editOffset) + le16(0) + le16(0x03F4) + "\x03" + '\0' + le16(0) + le32(8));
}

// Links one edit to its persist directory and to the edit before it; a `previousEdit` of 0 ends
// the chain.
std::string userEditAtom(u32 previousEdit, u32 directoryOffset, u32 documentPersistId) {
  return pptAtom(0x0FF5, 0,
                 le32(256) + le16(0) + '\0' + "\x03" + le32(previousEdit) + le32(directoryOffset) +
                     le32(documentPersistId) + le32(100) + le16(1) + le16(0));
}

// The caller packs the words, the leading one with first identifier and count included, so a test
// can also write a directory that does not add up.
std::string persistDirectoryAtom(const std::vector<u32>& words) {
  std::string body;
  for (const u32 word : words) body += le32(word);
  return pptAtom(0x1772, 0, body);
}

// Ties a page's slide identifier to the persist identifier under which the directory holds its
// offset.
std::string slidePersistAtom(u32 persistId, u32 slideId) {
  return pptAtom(0x03F3, 0, le32(persistId) + le32(4) + le32(1) + le32(slideId) + le32(0));
}

std::string slideAtom(u32 masterId) {
  return pptAtom(0x03EF, 0, le32(0) + zeros(8) + le32(masterId) + le32(0) + le16(7) + le16(0), 2);
}

std::string textHeaderAtom(u32 textType) { return pptAtom(0x0F9F, 0, le32(textType)); }

std::string textCharsAtom(const std::u16string& text) { return pptAtom(0x0FA0, 0, utf16(text)); }

std::string textBytesAtom(const std::string& bytes) { return pptAtom(0x0FA8, 0, bytes); }

// ---- Shapes

std::string shapeContainer(const std::vector<std::string>& records) {
  std::vector<std::string> children = {pptAtom(0xF00A, 0, le32(1025) + le32(0xA00), 2)};
  children.insert(children.end(), records.begin(), records.end());
  return pptContainer(0xF004, 0, children);
}

// The header atom precedes the characters because it gives the type of the text that follows it.
std::string textShape(u32 textType, const std::u16string& text) {
  return shapeContainer({pptContainer(0xF00D, 0, {textHeaderAtom(textType), textCharsAtom(text)})});
}

std::string textBytesShape(u32 textType, const std::string& bytes) {
  return shapeContainer({pptContainer(0xF00D, 0, {textHeaderAtom(textType), textBytesAtom(bytes)})});
}

// Each property takes 6 bytes and the instance holds their number. Complex data comes after the
// whole table, so it must be joined in the order of the properties whose values give its lengths.
std::string shapeProperties(const std::vector<std::pair<u16, u32>>& properties, const std::string& complexData) {
  std::string body;
  for (const auto& [property, value] : properties) body += le16(property) + le32(value);
  return pptAtom(0xF00B, u16(properties.size()), body + complexData, 3);
}

// `reference` counts from 1 in the order of the BLIP store. An empty name leaves the name property
// out altogether; otherwise its value is the size in bytes with the terminator, so "logo.png"
// gives (8 + 1) * 2 = 18.
std::string pictureShape(u32 reference, const std::u16string& name, bool fill) {
  std::vector<std::pair<u16, u32>> properties = {{u16(fill ? 0x4186 : 0x4104), reference}};
  const std::string nameBytes = name.empty() ? "" : utf16(name) + le16(0);
  if (!name.empty()) properties.push_back({0xC105, u32(nameBytes.size())});
  return shapeContainer({shapeProperties(properties, nameBytes)});
}

// Carries a name but no BLIP reference, so the picture is found only by its name. Only 0xC105 has
// complex data, which is why the property after it does not disturb the layout.
std::string linkShape(const std::u16string& name) {
  const std::string nameBytes = utf16(name) + le16(0);
  return shapeContainer({shapeProperties({{0x0106, 0x0A}, {0xC105, u32(nameBytes.size())}, {0x0107, 0}}, nameBytes)});
}

// ---- Pages

std::string slideContainer(u32 masterId, const std::vector<std::string>& shapes) {
  return pptContainer(0x03EE, 0, {slideAtom(masterId), drawing(shapes)});
}

// Has the same form as a slide, but with master 0, as a master follows no other page.
std::string mainMasterContainer(const std::vector<std::string>& shapes) {
  return pptContainer(0x03F8, 0, {slideAtom(0), drawing(shapes)});
}

std::string notesContainer(const std::vector<std::string>& shapes) {
  return pptContainer(0x03F0, 0, {pptAtom(0x03F1, 0, le32(256) + le16(0) + le16(0), 1), drawing(shapes)});
}

// ---- Pictures

std::string pptUID(u8 seed) {
  std::string uid;
  for (u8 i = 0; i < 16; ++i) uid += char(u8(seed * 16 + i));
  return uid;
}

// One tag byte, 0xFF, stands between the identifier and the picture, so a reader must skip it to
// reach the image.
PptBlip taggedBlip(u16 kind, const std::string& uid, const std::string& picture) {
  const u16 type = kind == 0x6E0 ? 0xF01E : kind == 0x7A8 ? 0xF01F : 0xF01D;
  return {type, kind, uid, "\xFF" + picture};
}

PptBlip metafileBlip(u16 kind, const std::string& uid, const std::string& picture, bool compress) {
  const u16 type = kind == 0x3D4 ? 0xF01A : kind == 0x216 ? 0xF01B : 0xF01C;
  const std::string data = compress ? compressed(picture) : picture;
  // These 34 bytes precede the data: the unpacked size first, the stored size at byte 28, then 0
  // for deflated data or 0xFE for data kept as it is. Uncompressed, both sizes are equal.
  const std::string header =
      le32(u32(picture.size())) + zeros(16) + zeros(8) + le32(u32(data.size())) + char(compress ? 0 : 0xFE) + '\xFE';
  return {type, kind, uid, header + data};
}

// ---- The presentation

PptStreams presentationStreams(const PptPresentation& presentation) {
  PptStreams streams;
  std::string& document = streams.document;
  std::vector<u32> offsets;
  // Persist identifier 1 is the document container; the pages follow.
  std::vector<std::string> lists[3];
  // Identifiers run on across the three lists in the order slides, masters, notes. Two slides, a
  // master and a notes page get 2, 3, 4 and 5, and `offsets` must be filled in that same order.
  u32 persistId = 2;
  const std::vector<PptPage>* pages[3] = {&presentation.slides, &presentation.masters, &presentation.notes};
  for (int list = 0; list < 3; ++list) {
    for (const PptPage& page : *pages[list]) {
      offsets.push_back(u32(document.size()));
      document += page.container;
      lists[list].push_back(slidePersistAtom(persistId++, page.slideId));
      // Outline records follow their page's persist atom directly, as their position is all that
      // assigns them to the page.
      lists[list].insert(lists[list].end(), page.outline.begin(), page.outline.end());
    }
  }

  std::vector<std::string> fonts;
  for (size_t i = 0; i < presentation.fonts.size(); ++i) {
    std::string face = utf16(presentation.fonts[i]);
    // The name field is fixed at 64 bytes: "Arial" is 10 bytes and 54 zeros, and a name beyond 32
    // units is cut.
    face.resize(64, '\0');
    fonts.push_back(pptAtom(0x0FB7, u16(i), face + zeros(4)));
    if (presentation.embeddedFontData) fonts.push_back(pptAtom(0x0FB8, 0, zeros(12) + utf16(u"glyphs")));
  }
  std::vector<std::string> store;
  for (const PptBlip& blip : presentation.blips) {
    const std::string record =
        header(blip.recordType, blip.kind, 0, u32(blip.uid.size() + blip.data.size())) + blip.uid + blip.data;
    // Taken before the record is appended, so it is the record's start. The first sample BLIP
    // takes 8 + 16 + 16 = 40 bytes, which puts the second at 40.
    streams.blipOffsets.push_back(u32(streams.pictures.size()));
    store.push_back(blipStoreEntry(blip, u32(record.size()), u32(streams.pictures.size())));
    streams.pictures += record;
  }
  std::vector<std::string> children = {
      pptAtom(0x03E9, 0, le32(5760) + le32(4320) + zeros(32), 1),
      pptContainer(0x03F2, 0, {pptContainer(0x07D5, 0, fonts)}),
      pptContainer(
          0x040B, 0,
          {pptContainer(0xF000, 0, {pptAtom(0xF006, 0, zeros(16)), pptContainer(0xF001, u16(store.size()), store)})}),
      pptContainer(0x0FF0, 1, lists[1]), pptContainer(0x0FF0, 0, lists[0])};
  // The instance tells the lists apart: 0 slides, 1 masters, 2 notes. Without notes pages the list
  // is absent rather than empty.
  if (!lists[2].empty()) children.push_back(pptContainer(0x0FF0, 2, lists[2]));
  children.push_back(pptAtom(0x03EA, 0, ""));
  streams.documentOffset = u32(document.size());
  document += pptContainer(0x03E8, 0, children);
  // The document container is written last but has identifier 1, so its offset goes to the front;
  // identifier n is then at index n - 1.
  offsets.insert(offsets.begin(), streams.documentOffset);

  // The first identifier sits in the low 20 bits and the count above: five offsets from identifier
  // 1 give 0x00500001. Directory, edit and current user follow in this order because each stores
  // the offset of the one before.
  std::vector<u32> words = {1u | u32(offsets.size()) << 20};
  words.insert(words.end(), offsets.begin(), offsets.end());
  streams.directoryOffset = u32(document.size());
  document += persistDirectoryAtom(words);
  streams.editOffset = u32(document.size());
  document += userEditAtom(0, streams.directoryOffset, 1);
  streams.currentUser = currentUserAtom(streams.editOffset);
  return streams;
}

// Working from the streams lets a caller alter bytes or leave a stream out before the file is
// built.
std::string presentationFile(const PptStreams& streams) {
  std::vector<CompoundNode> children;
  if (streams.hasCurrentUser) children.push_back(compoundStream(u"Current User", streams.currentUser));
  if (streams.hasDocument) children.push_back(compoundStream(u"PowerPoint Document", streams.document));
  if (streams.hasPictures) children.push_back(compoundStream(u"Pictures", streams.pictures));
  return CompoundFileBuilder().build(children);
}

std::string presentationFile(const PptPresentation& presentation) {
  return presentationFile(presentationStreams(presentation));
}

// Two lengths are enough, since the pictures are whatever remains. The flags for absent streams
// play no part here.
std::string fuzzInputOf(const PptStreams& streams) {
  return le32(u32(streams.currentUser.size())) + le32(u32(streams.document.size())) + streams.currentUser +
         streams.document + streams.pictures;
}

std::vector<std::pair<std::string, PptPresentation>> samplePresentations() {
  constexpr u32 kMaster = 0x80000000;
  // A 2 by 2 bitmap of 8 bits per pixel: a 40-byte header, two palette entries and two rows, each
  // padded from 2 to 4 bytes, 56 bytes in all.
  const std::string dib = le32(40) + le32(2) + le32(2) + le16(1) + le16(8) + le32(0) + le32(0) + le32(0) + le32(0) +
                          le32(2) + le32(0) + le32(0x00FF0000) + le32(0x000000FF) + le32(0x00000100) + le32(0x00000001);
  PptPresentation texts;
  texts.slides = {{256,
                   slideContainer(kMaster, {textShape(0, u"Title"), textShape(7, u"left"), textShape(7, u"right"),
                                            textBytesShape(1, "caf\xE9")}),
                   {textHeaderAtom(0), textCharsAtom(u"Outline title"), textHeaderAtom(1), textCharsAtom(u"Body")}},
                  {257, slideContainer(kMaster, {textShape(1, u"Second slide")}), {}}};
  texts.masters = {{kMaster, mainMasterContainer({textShape(0, u"Master title")}), {}}};
  texts.notes = {{256, notesContainer({textShape(2, u"Speaker notes"), textShape(2, u"more")}), {}}};
  texts.fonts = {u"Arial", u"Wingdings"};
  texts.embeddedFontData = true;

  PptPresentation pictures;
  // Between them the slides and the first master refer to all six BLIPs, number 5 from the master
  // alone and number 3 as a fill.
  pictures.slides = {
      {256,
       slideContainer(kMaster, {pictureShape(1, u"C:\\media\\photo.jpg"), pictureShape(2), linkShape(u"linked.png")}),
       {}},
      {257, slideContainer(kMaster + 1, {pictureShape(3, u"", true), pictureShape(4), pictureShape(6)}), {}}};
  pictures.masters = {{kMaster, mainMasterContainer({pictureShape(5, u"logo.png")}), {}},
                      {kMaster + 1, mainMasterContainer({linkShape(u"master.png")}), {}}};
  // The order matters, as the shapes above refer to these by position. The last is written out by
  // hand because its second identifier comes before the tag byte, where taggedBlip has room for
  // only one.
  pictures.blips = {taggedBlip(0x46A, pptUID(1), "\xFF\xD8\xFF\xE0 jpeg bytes"),
                    taggedBlip(0x6E0, pptUID(2), "\x89PNG png bytes"),
                    taggedBlip(0x7A8, pptUID(3), dib + std::string(8, '\x01')),
                    metafileBlip(0x3D4, pptUID(4), std::string(600, 'e')),
                    metafileBlip(0x542, pptUID(5), std::string(300, 'p'), false),
                    {0xF01D, 0x46B, pptUID(6), pptUID(7) + "\xFF" + "two uids"}};
  return {{"texts", texts}, {"pictures", pictures}};
}
