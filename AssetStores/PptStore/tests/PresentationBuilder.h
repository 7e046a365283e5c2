// A test-only writer of binary presentations, record by record: the
// "Current User" stream, the "PowerPoint Document" stream (the pages as
// persist objects, the document container with its slide lists of slides,
// masters and notes, the font collection and the drawing group with its
// BLIP store, then one persist directory and one user edit) and the
// "Pictures" stream, laid into a compound file by the compound-file tests'
// writer. Tests damage what it writes through the offsets it reports, and
// compose records of their own with the record functions.

#ifndef PPT_TESTS_PRESENTATION_BUILDER_H
#define PPT_TESTS_PRESENTATION_BUILDER_H

#include <string>
#include <vector>

#include "OrvanTypes.h"
#include "PropertySetBuilder.h"

// The UTF-16 units, little-endian, without a NUL. (The integers are those
// of the property-set writer, propertyset::le16 and le32.)
std::string utf16(const std::u16string& text);

// ---- Records

// An atom (version `version`, not 0xF) with `body`.
std::string pptAtom(u16 type, u16 instance, const std::string& body, u8 version = 0);
// A container (version 0xF) of `children`.
std::string pptContainer(u16 type, u16 instance, const std::vector<std::string>& children);

std::string currentUserAtom(u32 editOffset, u32 token = 0xE391C05F);
std::string userEditAtom(u32 previousEdit, u32 directoryOffset, u32 documentPersistId);
// A persist directory atom of the given words.
std::string persistDirectoryAtom(const std::vector<u32>& words);
std::string slidePersistAtom(u32 persistId, u32 slideId);
std::string slideAtom(u32 masterId);
std::string textHeaderAtom(u32 textType);
std::string textCharsAtom(const std::u16string& text);
// The bytes as they are (one character each).
std::string textBytesAtom(const std::string& bytes);

// ---- Shapes (records of a page's drawing)

// A shape container of `records` after the shape atom.
std::string shapeContainer(const std::vector<std::string>& records);

// A shape whose text box holds a text of `textType` as characters.
std::string textShape(u32 textType, const std::u16string& text);
std::string textBytesShape(u32 textType, const std::string& bytes);
// A shape that shows BLIP `reference` (from 1); `name` (a file name, as
// UTF-16 with its NUL) when not empty. `fill` takes the fill picture
// property in place of the picture property.
std::string pictureShape(u32 reference, const std::u16string& name = u"", bool fill = false);
// A shape property table of `properties` (property word, value) and then
// `complexData`.
std::string shapeProperties(const std::vector<std::pair<u16, u32>>& properties, const std::string& complexData);
// A linked picture: three properties, the second the length of the file
// name that follows.
std::string linkShape(const std::u16string& name);

// ---- Pages

// A slide of master `masterId` with `shapes` in its drawing.
std::string slideContainer(u32 masterId, const std::vector<std::string>& shapes);
std::string mainMasterContainer(const std::vector<std::string>& shapes);
std::string notesContainer(const std::vector<std::string>& shapes);

// One page of a slide list: the container and the slide identifier of its
// slide persist atom; `outline` follows the atom in the list.
struct PptPage {
  u32 slideId = 0;
  std::string container;
  std::vector<std::string> outline;
};

// One BLIP of "Pictures": the record type and instance (the kind), the
// 16-byte UID and the bytes after it.
struct PptBlip {
  u16 recordType = 0xF01D;
  u16 kind = 0x46A;
  std::string uid;
  std::string data;
};

std::string pptUID(u8 seed);
// A JPEG, PNG or DIB BLIP: the tag byte 0xFF, then `picture`.
PptBlip taggedBlip(u16 kind, const std::string& uid, const std::string& picture);
// A metafile BLIP (EMF, WMF or PICT) of `picture`, compressed in the zlib
// format or stored as it is.
PptBlip metafileBlip(u16 kind, const std::string& uid, const std::string& picture, bool compressed = true);

struct PptPresentation {
  std::vector<PptPage> slides, masters, notes;
  std::vector<std::u16string> fonts;
  // An embedded font data record after each font entity.
  bool embeddedFontData = false;
  std::vector<PptBlip> blips;
};

struct PptStreams {
  std::string currentUser, document, pictures;
  bool hasCurrentUser = true, hasDocument = true, hasPictures = true;
  // Offsets in the document stream.
  u32 editOffset = 0, directoryOffset = 0, documentOffset = 0;
  // The offset of each BLIP in "Pictures".
  std::vector<u32> blipOffsets;
};

PptStreams presentationStreams(const PptPresentation& presentation);
// The streams as one input of the reader's fuzz target: the sizes of
// "Current User" and "PowerPoint Document" (u32 each), then the three
// streams one after the other.
std::string fuzzInputOf(const PptStreams& streams);

// A few whole presentations by name, for the fuzz target's seeds and the
// tests that read them all: texts of slides, outlines and notes, fonts,
// links, and pictures of every kind.
std::vector<std::pair<std::string, PptPresentation>> samplePresentations();
// The compound file of the streams that are present.
std::string presentationFile(const PptStreams& streams);
std::string presentationFile(const PptPresentation& presentation);

#endif  // PPT_TESTS_PRESENTATION_BUILDER_H
