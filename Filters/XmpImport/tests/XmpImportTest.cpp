// The XMP filter plug-in, built as every filter is and created through the
// component registry by class ID: the quick test, the field values it reads
// from packets written here, the packet it keeps and its previews.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "JPEGTestImages.h"
#include "JpegTestDoubles.h"
#include "TestPaths.h"
#include "XmpFieldTexts.h"
#include "XmpImport.h"
#include "XmpPlugInFixture.h"
#include "XmpTestPackets.h"
#include "uStringUtils.h"
#include "uiuDateTime.h"

namespace {

constexpr char kPacketID[] = "W5M0MpCehiHzreSzNTczkc9d";

class XmpImport : public XmpPlugInFixture {};

// The quick test runs on the class compiled into the program: it is no
// interface operation.
bool isXmp(const std::string& bytes) {
  MemoryStream stream;
  stream.bytes = bytes;
  return CXmpImport::quickTest(&stream) == 1;
}

TEST(XmpQuickTest, FindsThePacketIdentifierWithinTheSearchWindow) {
  struct {
    const char* prefix;
    size_t first, last;
  } const cases[] = {{"<?xpacket", 9, 2056}, {"<?xml", 5, 2052}};
  for (const auto& c : cases) {
    for (size_t offset = c.first; offset <= c.last + 1; ++offset) {
      std::string bytes = c.prefix + std::string(offset - std::strlen(c.prefix), ' ') + kPacketID + " ?>";
      EXPECT_EQ(offset <= c.last, isXmp(bytes)) << c.prefix << " at " << offset;
    }
  }
  EXPECT_TRUE(isXmp("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"));
  EXPECT_FALSE(isXmp("<?xml version=\"1.0\"?><x:xmpmeta/>"));
  EXPECT_FALSE(isXmp(std::string("<?xpacket ") + std::string(kPacketID, 20)));
  EXPECT_FALSE(isXmp("<?xpa"));
  EXPECT_FALSE(isXmp(""));
  EXPECT_FALSE(isXmp("<x:xmp"));
}

TEST(XmpFieldTexts, ReadsCoordinatesAndLabels) {
  struct {
    const char* text;
    int result;
    double value;
  } const coordinates[] = {{"52,30.25N", 1, 52.0 + 30.25 / 60},
                           {"52,30,15S", 1, -(52.0 + 30.0 / 60 + 15.0 / 3600)},
                           {"52,30.15N", 1, 52.5025},
                           {"13,24.5W", 1, -(13.0 + 24.5 / 60)},
                           {"13,24.5w", 1, -(13.0 + 24.5 / 60)},
                           {"0,30.05E", 1, 30.05 / 60},
                           {"52", 0, 7},
                           {"52,N", 0, 7},
                           {"", 0, 7},
                           {"N,30.2", 0, 7}};
  for (const auto& c : coordinates) {
    double value = 7;
    EXPECT_EQ(c.result, xmpCoordinateValue(c.text, &value)) << c.text;
    EXPECT_NEAR(c.value, value, 1e-12) << c.text;
  }
  struct {
    const char* label;
    const char* text;
  } const labels[] = {{"#00FF00", "-16711936"}, {"#FF0000", "-65536"}, {"#ff0000", "-65536"},
                      {"#000000", "-16777216"}, {"Red", ""},           {"#", ""},
                      {"#GG0000", ""},          {"#FF0000FF0", ""}};
  for (const auto& l : labels) EXPECT_EQ(l.text, xmpLabelText(l.label).getUTF8String()) << l.label;
}

std::u16string textOf(unsigned short* units) {
  std::u16string text = units ? std::u16string(reinterpret_cast<const char16_t*>(units)) : u"";
  uStringDispose(units);
  return text;
}

TEST_F(XmpImport, AnswersItsInterfacesAndDeclaresItsTables) {
  for (const _GUID* iid : {&IID_IPlugInModule, &IID_IFieldSupport, &IID_IFieldSupport2, &IID_IFieldSupport4,
                           &IID_IFilter1, &IID_IFilter2, &IID_IFilter3, &IID_IFilter4}) {
    CInterfacePtr<IUnknown> part;
    EXPECT_EQ(kcomSuccess, filter->QueryInterface(*iid, reinterpret_cast<void**>(&part)))
        << CXString(*iid).getCharBuf();
  }
  for (const _GUID* iid : {&IID_ISubFilter, &IID_IFieldSupport3, &IID_ICategoryFieldSupport}) {
    void* part = nullptr;
    EXPECT_NE(kcomSuccess, filter->QueryInterface(*iid, &part)) << CXString(*iid).getCharBuf();
    EXPECT_EQ(nullptr, part);
  }

  unsigned short* text = nullptr;
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  ASSERT_EQ(kcomSuccess, module->getUIName(1, &text));
  EXPECT_EQ(u"XMP Metadata", textOf(text));
  EXPECT_EQ(kcomSuccess, module->showAboutDialog());
  ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(0, &text));
  EXPECT_EQ(u"xmp", textOf(text));
  ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacType(0, &text));
  EXPECT_EQ(u"TEXT", textOf(text));
  CInterfacePtr<IFilter2> priorities;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  int priority = 7;
  ASSERT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(0, &priority));
  EXPECT_EQ(0, priority);

  CInterfacePtr<IFieldSupport> fields;
  CInterfacePtr<IFieldSupport2> flags;
  CInterfacePtr<IFieldSupport4> interpretations;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport2, reinterpret_cast<void**>(&flags)));
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport4, reinterpret_cast<void**>(&interpretations)));
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  EXPECT_EQ(103u, count);
  const struct {
    const _GUID* field;
    unsigned type, flags, interpretation, enumCount;
  } rows[] = {
      {&g_fidFileFormat, 0, 0x2A, 0, 0},  {&g_fidAuthor, 0, 0x29, 0, 0},
      {&g_fidKeywords, 0, 0x51, 0, 0},    {&g_fidUsageTerms, 0, 0x50, 0, 0},
      {&g_fidCameraModel, 0, 0x28, 0, 0}, {&g_fidCopyrightApplied, 1, 0x29, 0, 0},
      {&g_fidThumbnail, 6, 0x29, 0, 0},   {&g_fidIPTCDateCreated, 4, 0x29, 0, 0},
      {&g_fidGPSDate, 2, 0x28, 5, 0},     {&g_fidGPSTime, 2, 0x28, 6, 0},
      {&g_fidGPSLatitude, 3, 0x29, 0, 0}, {&g_fidFNumber, 3, 0x28, 0, 0},
      {&g_fidColorModel, 7, 0x28, 0, 0},  {&g_fidUrgency, 7, 0x29, 0, 8},
      {&g_fidLabel, 7, 0x2B, 8, 8},       {&g_fidRating, 7, 0x2B, 9, 5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(CXString(*row.field).getCharBuf());
    unsigned value = 99;
    ASSERT_EQ(kcomSuccess, fields->getFieldType(*row.field, &value));
    EXPECT_EQ(row.type, value);
    ASSERT_EQ(kcomSuccess, flags->getFieldFlags(*row.field, &value));
    EXPECT_EQ(row.flags, value);
    ASSERT_EQ(kcomSuccess, interpretations->getValueInterpretation(*row.field, &value));
    EXPECT_EQ(row.interpretation, value);
    ASSERT_EQ(kcomSuccess, fields->countStringEnumValues(*row.field, &value));
    EXPECT_EQ(row.enumCount, value);
  }
}

TEST_F(XmpImport, NamesItsEnumerationValuesInTheTextsItReads) {
  CInterfacePtr<IFieldSupport> fields;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  const struct {
    const _GUID* field;
    std::vector<std::u16string> names;
  } enumerations[] = {
      {&g_fidUrgency, {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"}},
      {&g_fidLabel, {u"-34453", u"-214440", u"-990113", u"-4726689", u"6597630", u"-3106083", u"-4868683", u"-1"}},
      {&g_fidRating, {u"1", u"2", u"3", u"4", u"5"}},
  };
  for (const auto& e : enumerations) {
    SCOPED_TRACE(CXString(*e.field).getCharBuf());
    for (unsigned language : {0u, 1u, 2u}) {
      for (unsigned index = 0; index < e.names.size(); ++index) {
        unsigned id = 0;
        unsigned short* name = nullptr;
        int found = 0;
        ASSERT_EQ(kcomSuccess, fields->getIndStringEnumValue(*e.field, language, index, &id, &name, &found));
        EXPECT_EQ(index + 1, id);
        EXPECT_EQ(1, found);
        EXPECT_EQ(e.names[index], textOf(name)) << language;
      }
    }
  }

  // What the filter reads is a name of its enumeration, so that a catalog
  // with these values stores it.
  RecordingInformation information;
  ASSERT_EQ(kcomSuccess, read(xmpTestPacket("<xmp:Label>#FF796B</xmp:Label><xmp:Rating>4</xmp:Rating>"
                                            "<photoshop:Urgency>2</photoshop:Urgency>"),
                              &information));
  EXPECT_EQ("-34453", information.text(g_fidLabel));
  EXPECT_EQ("4", information.text(g_fidRating));
  EXPECT_EQ("2", information.text(g_fidUrgency));
}

TEST_F(XmpImport, RefusesWhatIsNoXmpAndSetsNothing) {
  for (const std::string& bytes : {std::string("<?xml version=\"1.0\"?><svg/>"), std::string(), std::string("<?xp")}) {
    RecordingInformation information;
    EXPECT_EQ(kcomFailure, read(bytes, &information));
    EXPECT_EQ(0u, information.count());
  }
}

// What exempi says of a packet reaches the record as its read problem,
// never standard error.
TEST_F(XmpImport, APacketThatDoesNotParseGetsTheFileFormatAndWhy) {
  const struct {
    const char* name;
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"cut", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF", "XMP: the packet cannot be read: XML parsing failure"},
      {"a property twice", xmpTestPacket("<xmp:CreatorTool>a</xmp:CreatorTool><xmp:CreatorTool>b</xmp:CreatorTool>"),
       "XMP: the packet cannot be read: Duplicate property or field node"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingInformation information;
    testing::internal::CaptureStderr();
    EXPECT_EQ(kcomSuccess, read(c.bytes, &information));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(3u, information.count());
    EXPECT_EQ("text/xml", information.text(g_fidFormatIdentifier));
    EXPECT_EQ("XMP Metadata File", information.text(g_fidFileFormat));
    EXPECT_EQ(c.problem, information.text(g_fidReadProblems));
  }
}

TEST_F(XmpImport, AValueExempiStepsOverIsAReadProblemBesideTheOthers) {
  RecordingInformation information;
  testing::internal::CaptureStderr();
  EXPECT_EQ(kcomSuccess, read(xmpTestPacket("<exif:DateTimeOriginal>2020-13-45x</exif:DateTimeOriginal>"
                                            "<xmp:CreatorTool>Darkroom</xmp:CreatorTool>"),
                              &information));
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ("Darkroom", information.text(g_fidCreatingSoftware));
  EXPECT_FALSE(information.has(g_fidDateTimeOriginal));
  EXPECT_EQ("XMP: Invalid date string, after day", information.text(g_fidReadProblems));
}

TEST_F(XmpImport, ReadsTheFieldsOfAPacket) {
  const std::string bytes = xmpTestPacket(
      "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bo</rdf:li></rdf:Seq></dc:creator>"
      "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Sea</rdf:li><rdf:li xml:lang=\"de\">Meer</rdf:li>"
      "<rdf:li xml:lang=\"fr\">Mer</rdf:li></rdf:Alt></dc:title>"
      "<dc:subject><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li><rdf:li>a</rdf:li></rdf:Bag></dc:subject>"
      "<xmp:Label>#00FF00</xmp:Label><xmp:Rating>4</xmp:Rating><photoshop:Urgency>2</photoshop:Urgency>"
      "<exif:GPSLatitude>52,30.25N</exif:GPSLatitude><exif:GPSLongitude>13,24,30W</exif:GPSLongitude>"
      "<exif:GPSAltitude>100/1</exif:GPSAltitude><exif:GPSAltitudeRef>1</exif:GPSAltitudeRef>"
      "<exif:GPSImgDirection>1234/10</exif:GPSImgDirection><exif:GPSImgDirectionRef>T</exif:GPSImgDirectionRef>"
      "<exif:GPSTimeStamp>2007-03-05T10:20:30.250Z</exif:GPSTimeStamp>"
      "<exif:FNumber>28/10</exif:FNumber><exif:ExposureTime>1/250</exif:ExposureTime>"
      "<exif:Flash rdf:parseType=\"Resource\"><exif:Fired>False</exif:Fired><exif:Return>0</exif:Return>"
      "<exif:Mode>2</exif:Mode></exif:Flash>"
      "<xmpRights:Marked>True</xmpRights:Marked>"
      "<Iptc4xmpCore:CreatorContactInfo rdf:parseType=\"Resource\"><Iptc4xmpCore:CiAdrCity>Oslo"
      "</Iptc4xmpCore:CiAdrCity></Iptc4xmpCore:CreatorContactInfo>"
      "<xmpMM:DocumentID>doc-1</xmpMM:DocumentID><xmpMM:InstanceID>inst-1</xmpMM:InstanceID>"
      "<xmpMM:OriginalDocumentID>orig-1</xmpMM:OriginalDocumentID>"
      "<xmpMM:DerivedFrom rdf:parseType=\"Resource\"><stRef:documentID>doc-0</stRef:documentID>"
      "<stRef:instanceID>inst-0</stRef:instanceID></xmpMM:DerivedFrom>"
      "<xmpTPg:Fonts><rdf:Bag><rdf:li rdf:parseType=\"Resource\"><stFnt:fontFamily>Serif</stFnt:fontFamily></rdf:li>"
      "<rdf:li rdf:parseType=\"Resource\"><stFnt:fontFamily>Sans</stFnt:fontFamily></rdf:li></rdf:Bag></xmpTPg:Fonts>");
  RecordingInformation information;
  ASSERT_EQ(kcomSuccess, read(bytes, &information));
  unsigned gpsDate = 0;
  ASSERT_EQ(1, uiuMakeDateOnly(2007, 3, 5, &gpsDate));
  struct {
    const _GUID& field;
    std::string text;
  } const texts[] = {
      {g_fidAuthor, "Ann\rBo"},
      {g_fidByline, "Ann\rBo"},
      {g_fidTitle, "Sea\rMeer\rMer"},
      {g_fidKeywords, "a\rb"},
      {g_fidLabel, "-16711936"},
      {g_fidRating, "4"},
      {g_fidUrgency, "2"},
      {g_fidFNumberStr, "28/10"},
      {g_fidGPSImageDirection, "1234/10 T"},
      {g_fidFlashMode, "Flash did not fire, No strobe return detection, Compulsory flash suppression"},
      {g_fidContactInfoCity, "Oslo"},
      {g_fidXMPDocumentID, "doc-1"},
      {g_fidXMPInstanceID, "inst-1"},
      {g_fidXMPOriginalDocumentID, "orig-1"},
      {g_fidXMPDerivedFromDocumentID, "doc-0"},
      {g_fidXMPDerivedFromInstanceID, "inst-0"},
      {g_fidFontNames, "Serif\rSans"},
      {g_fidFormatIdentifier, "text/xml"},
  };
  for (const auto& t : texts) EXPECT_EQ(t.text, information.text(t.field)) << RecordingInformation::key(t.field);
  EXPECT_NEAR(52.0 + 30.25 / 60, information.real(g_fidGPSLatitude), 1e-12);
  EXPECT_NEAR(-(13.0 + 24.5 / 60), information.real(g_fidGPSLongitude), 1e-12);
  EXPECT_DOUBLE_EQ(-100, information.real(g_fidGPSAltitude));
  EXPECT_DOUBLE_EQ(2.8, information.real(g_fidFNumber));
  EXPECT_DOUBLE_EQ(0.004, information.real(g_fidExposureTime));
  EXPECT_EQ(1, information.integer(g_fidCopyrightApplied));
  EXPECT_EQ(int(gpsDate), information.integer(g_fidGPSDate));
  EXPECT_EQ(37230250, information.integer(g_fidGPSTime));
}

TEST_F(XmpImport, ReadsTheColourModelOnlyFromColorantsOfOneMode) {
  const auto colorant = [](const char* name, const char* mode) {
    return std::string("<rdf:li rdf:parseType=\"Resource\">") +
           (name ? std::string("<xmpG:swatchName>") + name + "</xmpG:swatchName>" : "") + "<xmpG:mode>" + mode +
           "</xmpG:mode></rdf:li>";
  };
  struct {
    std::string colorants;
    std::string names;
    int model;  // -1: not set
    bool namesSet;
  } const cases[] = {
      {colorant("Cyan", "CMYK") + colorant("Leaf", "RGB"), "Cyan\rLeaf", -1, true},
      {colorant("Leaf", "rgb") + colorant("Sky", "rgb"), "Leaf\rSky", 1, true},
      {colorant("Ink", "Lab"), "Ink", 4, true},
      {colorant("Ink", "Spot"), "Ink", -1, true},
      {colorant(nullptr, "CMYK"), "", -1, false},
  };
  for (const auto& c : cases) {
    RecordingInformation information;
    ASSERT_EQ(kcomSuccess,
              read(xmpTestPacket("<xmpTPg:Colorants><rdf:Seq>" + c.colorants + "</rdf:Seq></xmpTPg:Colorants>"),
                   &information));
    EXPECT_EQ(c.namesSet, information.has(g_fidColorNames)) << c.colorants;
    EXPECT_EQ(c.names, information.text(g_fidColorNames)) << c.colorants;
    EXPECT_EQ(c.model >= 0, information.has(g_fidColorModel)) << c.colorants;
    if (c.model >= 0) {
      EXPECT_EQ(c.model, information.integer(g_fidColorModel)) << c.colorants;
    }
  }
}

TEST_F(XmpImport, KeepsThePacketWithoutThumbnailsAndSkipsRefusedFields) {
  const std::string bytes =
      xmpTestPacket("<tiff:Make>Velmora</tiff:Make><xmp:Thumbnails><rdf:Alt>" +
                    xmpTestThumbnail("jpeg", encodedImage(8, 8, 24)) + "</rdf:Alt></xmp:Thumbnails>");
  RecordingInformation information;
  information.refused.insert(RecordingInformation::key(g_fidCameraModel));
  information.refused.insert(RecordingInformation::key(g_fidThumbnail));
  ASSERT_EQ(kcomSuccess, read(bytes, &information));
  const std::string kept = information.text(g_fidXMPMetaData);
  EXPECT_NE(std::string::npos, kept.find("Velmora"));
  EXPECT_EQ(std::string::npos, kept.find("Thumbnails"));
  EXPECT_NE(std::string::npos, kept.find("end=\"r\""));
  EXPECT_EQ("Velmora", information.text(g_fidCameraManufacturer));
  EXPECT_FALSE(information.has(g_fidCameraModel));
  EXPECT_FALSE(information.has(g_fidThumbnail));
}

TEST_F(XmpImport, ServesTheFirstJPEGThumbnailAsPreview) {
  const std::string bytes =
      xmpTestPacket("<xmp:Thumbnails><rdf:Alt>" + xmpTestThumbnail("gif", encodedImage(9, 9, 24)) +
                    xmpTestThumbnail("jpeg", encodedImage(32, 20, 24)) + "</rdf:Alt></xmp:Thumbnails>");
  JpegAsset asset(bytes);
  void* preview = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &preview));
  CInterfacePtr<IPixmap> pixmap;
  pixmap = static_cast<IPixmap*>(preview);
  pixmap->Release();
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(32u, width);
  EXPECT_EQ(20u, height);

  RecordingInformation information;
  ASSERT_EQ(kcomSuccess, read(bytes, &information));
  ASSERT_TRUE(information.pixmap(g_fidThumbnail));

  JpegAsset none(xmpTestPacket(""));
  EXPECT_EQ(kcomFailure, filter->getPreview(&none, 0, IID_IPixmap, 0, 0, &preview));
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(nullptr, 0, IID_IAssetInformation, 0, 0, &preview));
}

}  // namespace
