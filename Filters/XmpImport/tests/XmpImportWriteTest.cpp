// The XMP filter plug-in writing field values back into packets written
// here: what lands in the packet (read back through the property access
// and by exiftool), what is never touched, and the stream left byte for
// byte whenever the write does not succeed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IPlugInModule.h"
#include "MyMetaXAP.h"
#include "RecordingAssetInformation.h"
#include "TestFolder.h"
#include "TestStreamAsset.h"
#include "XmpExiftool.h"
#include "XmpNamespaces.h"
#include "XmpPlugInFixture.h"
#include "XmpTestPackets.h"
#include "uStringUtils.h"

namespace {

// Turns the text into a unit string, hands it to the information object and frees it again, so the
// object must not need the buffer after the call. A failed ASSERT_TRUE leaves only this helper;
// the calling test goes on with the field unset.
void setText(CRecordingAssetInformation& info, const _GUID& field, const char* text) {
  unsigned short* units = nullptr;
  ASSERT_TRUE(CXString(text).getNewUString(&units));
  EXPECT_EQ(kcomSuccess, info.setFieldStringValue(field, units));
  uStringDispose(units);
}

// What the packet holds at a path: "<none>" for a missing property, the
// items joined by "|" for an array, the raw value otherwise.
std::string propertyOf(const std::string& packet, const char* ns, const char* path) {
  CMyMetaXAP xap;
  MemoryStream stream;
  stream.bytes = packet;
  if (!xap.initialize() || !xap.parse(&stream)) return "<unparsed>";
  std::string value;
  unsigned options = 0;
  if (!xap.get(ns, path, &value, &options)) return "<none>";
  if (!(options & kXmpPropIsArray)) return value;
  std::string items;
  // XMP counts array items from 1, so the loop runs up to and including the count. The separator
  // goes in front of each item but the first: three items give "red|blue|green", and an empty
  // array gives an empty string.
  for (int i = 1, count = xap.countArrayItems(ns, path); i <= count; ++i) {
    std::string item, itemPath;
    CMyMetaXAP::ComposeArrayItemPath(ns, path, i, &itemPath);
    xap.get(ns, itemPath.c_str(), &item, nullptr);
    items += (i > 1 ? "|" : "") + item;
  }
  return items;
}

// A stream whose first write fails, as a full disk refuses the new packet
// once the old one is cut away.
class RefusingStream final : public MemoryStream {
 public:
  // Fails once before any byte is stored, then behaves like the base class. With the flag set
  // beforehand it is a plain MemoryStream from the start.
  int32 write(const void* buffer, u64 count) override {
    if (!refused) {
      // Set before returning, so that the next write gets through; putting the old bytes back
      // depends on that.
      refused = true;
      return int32(kcomFailure);
    }
    return MemoryStream::write(buffer, count);
  }
  bool refused = false;
};

class XmpImportWrite : public XmpPlugInFixture {
 protected:
  void SetUp() override {
    XmpPlugInFixture::SetUp();
    // The writing interface is asked of the filter object that the base fixture created, so this
    // must come after the base SetUp.
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter3, reinterpret_cast<void**>(&writer)));
  }
  void TearDown() override {
    // Let go before the base TearDown, which drops the filter and shuts down the string support.
    writer = nullptr;
    XmpPlugInFixture::TearDown();
  }

  // The filter's write of `info` into `stream`, its bytes before being
  // `packet`.
  tResultCode write(MemoryStream* stream, const std::string& packet, IAssetInformation* info) {
    // Replaces whatever the stream held, so a caller can compare the bytes afterwards with the
    // packet it passed in.
    stream->bytes = packet;
    CInterfacePtr<IAssetAccess> asset;
    *&asset = CTestStreamAsset::create(stream, nullptr);
    return writer->writeAssetInformation(info, 0, asset);
  }

  CInterfacePtr<IFilter3> writer;
};

// Each case sets values in a recording information object, writes them into a packet holding the
// case's properties, and checks the result by separate readers: CMyMetaXAP at exact paths,
// exiftool by tag and, where the case allows it, the filter itself. The filter must also leave the
// packet writable and padded.
TEST_F(XmpImportWrite, PutsEachKindOfValueWhereOtherSoftwareReadsIt) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  struct tExpected {
    const char* ns;
    const char* path;
    std::string value;
  };
  // The rows differ in what they start from: some packets already hold a value that must be
  // replaced or removed, others hold nothing. readsBack is false where packet and catalog are
  // meant to differ afterwards, as with the author removed by the empty byline or the camera's own
  // values kept.
  const struct {
    const char* what;
    std::string properties;
    std::function<void(CRecordingAssetInformation&)> values;
    std::vector<tExpected> packet;
    std::vector<std::pair<const char*, std::string>> exiftool;
    // Fields the catalog has without a value; only those a case sets are
    // known besides.
    std::vector<const _GUID*> known = {};
    // Whether reading the packet gives the values written back.
    bool readsBack = true;
  } cases[] = {
      {"keywords cut at CR and LF, empty pieces dropped",
       "<dc:subject><rdf:Bag><rdf:li>old</rdf:li></rdf:Bag></dc:subject>",
       [](CRecordingAssetInformation& info) { setText(info, g_fidKeywords, "red\rblue\n\ngreen"); },
       {{kXmpNsDC, "subject", "red|blue|green"}},
       {{"XMP-dc:Subject", "red\rblue\rgreen"}}},
      {"a title over two languages leaves only x-default",
       "<dc:title><rdf:Alt><rdf:li xml:lang=\"en\">Sea</rdf:li><rdf:li xml:lang=\"de\">See</rdf:li></rdf:Alt>"
       "</dc:title>",
       [](CRecordingAssetInformation& info) { setText(info, g_fidTitle, "Harbour"); },
       {{kXmpNsDC, "title", "Harbour"}, {kXmpNsDC, "title[@xml:lang='x-default']", "Harbour"}},
       {{"XMP-dc:Title", "Harbour"}, {"XMP-dc:Title-de", ""}}},
      {"every creator an item of dc:creator, none left behind",
       "<dc:creator><rdf:Seq><rdf:li>Old</rdf:li><rdf:li>Older</rdf:li><rdf:li>Oldest</rdf:li></rdf:Seq>"
       "</dc:creator>",
       [](CRecordingAssetInformation& info) { setText(info, g_fidAuthor, "Ann\rBo"); },
       {{kXmpNsDC, "creator", "Ann|Bo"}},
       {{"XMP-dc:Creator", "Ann\rBo"}}},
      {"a known byline without value removes the author written before it",
       "",
       [](CRecordingAssetInformation& info) { setText(info, g_fidAuthor, "Ann"); },
       {{kXmpNsDC, "creator", "<none>"}, {kXmpNsPhotoshop, "Author", "<none>"}},
       {{"XMP-dc:Creator", ""}},
       {&g_fidByline},
       false},
      {"positions in degrees and decimal minutes, the altitude with its reference",
       "<exif:GPSAltitudeRef>0</exif:GPSAltitudeRef>",
       [](CRecordingAssetInformation& info) {
         // The fraction becomes minutes with four decimals: 0.1375 * 60 = 8.25 gives
         // "48,08.2500N", and 0.207 * 60 = 12.42 gives "151,12.4200E".
         info.setFieldRealValue(g_fidGPSLatitude, 48.1375);
         info.setFieldRealValue(g_fidGPSLongitude, 151.207);
         // The packet stores the size and the sign apart. -12.7 becomes "12/1", its fraction cut
         // off rather than rounded to 13, and the reference changes from the packet's 0 to 1 for
         // below sea level.
         info.setFieldRealValue(g_fidGPSAltitude, -12.7);
       },
       {{kXmpNsEXIF, "GPSLatitude", "48,08.2500N"},
        {kXmpNsEXIF, "GPSLongitude", "151,12.4200E"},
        {kXmpNsEXIF, "GPSAltitude", "12/1"},
        {kXmpNsEXIF, "GPSAltitudeRef", "1"}},
       {{"XMP-exif:GPSLatitude", "48.1375"},
        {"XMP-exif:GPSLongitude", "151.207"},
        {"Composite:GPSAltitude", "-12"},
        {"XMP-exif:GPSAltitudeRef", "1"}}},
      {"south and west",
       "",
       [](CRecordingAssetInformation& info) {
         // The whole degrees are 0 here and can carry no sign, so south must come from the value
         // itself: 0.25 * 60 gives "0,15.0000S".
         info.setFieldRealValue(g_fidGPSLatitude, -0.25);
         // The minutes come to 59.99999994, which four decimals would round to 60.0000. The
         // expected "14,00.0000W" shows that the rounding has to carry into the degrees.
         info.setFieldRealValue(g_fidGPSLongitude, -13.999999999);
       },
       {{kXmpNsEXIF, "GPSLatitude", "0,15.0000S"}, {kXmpNsEXIF, "GPSLongitude", "14,00.0000W"}},
       {{"XMP-exif:GPSLatitude", "-0.25"}, {"XMP-exif:GPSLongitude", "-14"}}},
      {"a label as its colour",
       "",
       [](CRecordingAssetInformation& info) { setText(info, g_fidLabel, "-65536"); },
       {{kXmpNsXMP, "Label", "#FF0000"}},
       {{"XMP-xmp:Label", "#FF0000"}}},
      {"a label that is no number",
       "<xmp:Label>#00FF00</xmp:Label>",
       [](CRecordingAssetInformation& info) { setText(info, g_fidLabel, "Red"); },
       {{kXmpNsXMP, "Label", "#000000"}},
       {{"XMP-xmp:Label", "#000000"}}},
      {"a date, a flag, usage terms and the derived-from IDs",
       "",
       [](CRecordingAssetInformation& info) {
         info.setFieldBooleanValue(g_fidCopyrightApplied, 1);
         setText(info, g_fidUsageTerms, "Print only");
         setText(info, g_fidXMPDerivedFromDocumentID, "xmp.did:1");
         setText(info, g_fidXMPDerivedFromInstanceID, "xmp.iid:2");
         // The date has no entry in either list of expected values; only the read-back loop visits
         // it.
         info.setFieldDateValue(g_fidDateTimeOriginal, 1173090030);
       },
       {{kXmpNsXMPRights, "Marked", "True"},
        {kXmpNsXMPRights, "UsageTerms", "Print only"},
        {kXmpNsXMPMM, "DerivedFrom/stRef:documentID", "xmp.did:1"},
        {kXmpNsXMPMM, "DerivedFrom/stRef:instanceID", "xmp.iid:2"}},
       {{"XMP-xmpRights:Marked", "True"},
        {"XMP-xmpRights:UsageTerms", "Print only"},
        {"XMP-xmpMM:DerivedFromDocumentID", "xmp.did:1"},
        {"XMP-xmpMM:DerivedFromInstanceID", "xmp.iid:2"}}},
      {"what the camera recorded stays, whatever the catalog holds",
       "<tiff:Make>Lumen</tiff:Make><tiff:Model>L1</tiff:Model><exif:FNumber>28/10</exif:FNumber>"
       "<exif:ExposureTime>1/125</exif:ExposureTime>"
       "<aux:Lens xmlns:aux=\"http://ns.adobe.com/exif/1.0/aux/\">Prime</aux:Lens>"
       "<crs:WhiteBalance xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\">Auto</crs:WhiteBalance>",
       [](CRecordingAssetInformation& info) {
         // Each camera field gets a value other than the packet's, for instance an aperture of 8
         // against 28/10, so an overwrite would show.
         setText(info, g_fidCameraManufacturer, "Other");
         setText(info, g_fidCameraModel, "Other");
         info.setFieldRealValue(g_fidFNumber, 8);
         info.setFieldRealValue(g_fidExposureTime, 0.5);
         setText(info, g_fidLensInfo, "Zoom");
         setText(info, g_fidWhiteBalanceMode, "Daylight");
         // The city gives the filter something it may write. With camera fields alone the write
         // reports failure, as the next test expects, and this case would stop there.
         setText(info, g_fidCity, "Oslo");
       },
       {{kXmpNsTIFF, "Make", "Lumen"},
        {kXmpNsTIFF, "Model", "L1"},
        {kXmpNsEXIF, "FNumber", "28/10"},
        {kXmpNsEXIF, "ExposureTime", "1/125"},
        {kXmpNsAux, "Lens", "Prime"},
        {kXmpNsCRS, "WhiteBalance", "Auto"},
        {kXmpNsPhotoshop, "City", "Oslo"}},
       {{"XMP-tiff:Make", "Lumen"}, {"XMP-aux:Lens", "Prime"}, {"XMP-photoshop:City", "Oslo"}},
       {},
       false},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingAssetInformation info(fields);
    c.values(info);
    CStdSet<_GUID>::CIterator it;
    fields.iterator(&it);
    // Sorts the filter's fields into known and unknown to the catalog. A known field without a
    // value makes the filter delete the property, as the byline case shows, so every field that is
    // neither set nor listed by the case is refused.
    for (_GUID field; it.next(&field);) {
      int isSet = 0;
      info.isFieldValueSet(field, &isSet);
      bool known = isSet;
      for (const _GUID* k : c.known) known = known || field == *k;
      if (!known) info.refuse(field);
    }
    MemoryStream stream;
    ASSERT_EQ(kcomSuccess, write(&stream, xmpTestPacket(c.properties), &info));
    // A writable packet with room to grow in place.
    const size_t trailer = stream.bytes.rfind("<?xpacket end=\"w\"?>"), end = stream.bytes.rfind("</x:xmpmeta>");
    ASSERT_NE(std::string::npos, trailer);
    // Also catches a missing closing tag, since npos is larger than any position found for the
    // trailer.
    ASSERT_LT(end, trailer);
    // The closing tag is 12 characters long, so end + 12 is the first byte behind it and the piece
    // runs up to the trailer.
    const std::string padding = stream.bytes.substr(end + 12, trailer - end - 12);
    EXPECT_GE(padding.size(), 4096u);
    EXPECT_EQ(std::string::npos, padding.find_first_not_of(" \n"));
    for (const tExpected& expected : c.packet) {
      EXPECT_EQ(expected.value, propertyOf(stream.bytes, expected.ns, expected.path)) << expected.path;
    }
    // The row number gives each case a file of its own in the test folder.
    const std::string path = folder.root() + "/written" + std::to_string(row++) + ".xmp";
    std::ofstream(path, std::ios::binary) << stream.bytes;
    auto seen = exiftoolValuesOf(path);
    for (const auto& [tag, value] : c.exiftool) {
      // Numbers are compared as numbers, since exiftool may print more digits or a unit behind
      // them, which atof ignores. Text and zero both give 0 here and are compared as strings; an
      // expected "" then stands for a tag that exiftool did not report.
      const double number = std::atof(value.c_str());
      if (number != 0 && std::atof(seen[tag].c_str()) != 0) {
        EXPECT_NEAR(number, std::atof(seen[tag].c_str()), 1e-6) << tag;
      } else {
        EXPECT_EQ(value, seen[tag]) << tag;
      }
    }
    if (!c.readsBack) continue;
    // The filter reads back what it wrote; lists, altitudes and labels
    // come back in their written forms.
    CRecordingAssetInformation again(fields);
    ASSERT_EQ(kcomSuccess, read(stream.bytes, &again));
    it.initialize(fields);
    for (_GUID field; it.next(&field);) {
      int isSet = 0;
      // Refused and unset fields have nothing to compare. The label was set as -65536, which is
      // 0xFFFF0000 in 32 bits; the packet keeps the low 24 bits as #FF0000, so the text cannot
      // match.
      if (field == g_fidLabel || info.isFieldValueSet(field, &isSet) != kcomSuccess || !isSet) continue;
      // The keywords went in with mixed line ends and an empty piece, and the altitude lost its
      // fraction, so neither equals the value that was set.
      if (field == g_fidKeywords || field == g_fidGPSAltitude) continue;
      const std::string name = CXString(field).getCharBuf();
      EXPECT_EQ(info.text(field).empty() ? std::string() : info.text(field), again.text(field)) << name;
      EXPECT_EQ(info.integer(field), again.integer(field)) << name;
      // Minutes rounded to four decimals are off by at most 0.00005, which is about 0.00000083
      // degrees and stays within the tolerance.
      EXPECT_NEAR(info.real(field), again.real(field), 1e-6) << name;
    }
  }
}

// Every case must report failure and keep the bytes, whether there was nothing to write, a value
// or the packet could not be read, or the stream failed part of the way through.
TEST_F(XmpImportWrite, LeavesTheStreamAsItWasWhenItDoesNotWrite) {
  const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  const std::string packet = xmpTestPacket(
      "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Sea</rdf:li></rdf:Alt></dc:title>"
      "<tiff:Make>Lumen</tiff:Make><photoshop:City>Bergen</photoshop:City>");
  // The catalog knows only what each case sets.
  const auto knowing = [&](const std::function<void(CRecordingAssetInformation&)>& values) {
    auto info = std::make_unique<CRecordingAssetInformation>(fields);
    values(*info);
    CStdSet<_GUID>::CIterator it;
    fields.iterator(&it);
    for (_GUID field; it.next(&field);) {
      int isSet = 0;
      info->isFieldValueSet(field, &isSet);
      if (!isSet) info->refuse(field);
    }
    return info;
  };
  // Two values the filter would write, so that the cases using them fail for the reason they name
  // and not for want of a change.
  const auto titleAndCity = [](CRecordingAssetInformation& info) {
    setText(info, g_fidTitle, "Harbour");
    setText(info, g_fidCity, "Oslo");
  };
  const struct {
    const char* what;
    std::string bytes;
    std::function<void(CRecordingAssetInformation&)> values;
    int failAt;  // MemoryStream's failing slot
    bool refuseWrite;
  } cases[] = {
      {"nothing set, nothing to delete", packet, [](CRecordingAssetInformation&) {}, 0, false},
      {"only what the camera recorded", packet,
       [](CRecordingAssetInformation& info) { setText(info, g_fidCameraManufacturer, "Other"); }, 0, false},
      {"a value that cannot be read", packet,
       [&](CRecordingAssetInformation& info) {
         // The title remains readable, so the case shows that one failed read gives up the whole
         // write instead of storing the title alone.
         titleAndCity(info);
         info.failReads(g_fidCity);
       },
       0, false},
      {"a packet the library refuses",
       "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta><rdf:RDF><rdf:Description",
       titleAndCity, 0, false},
      {"no packet", "<?xml version=\"1.0\"?><svg/>", titleAndCity, 0, false},
      {"a stream that cannot be cut", packet, titleAndCity, 2, false},
      {"a stream that refuses the new packet", packet, titleAndCity, 0, true},
      {"a stream that cannot be flushed", packet, titleAndCity, 8, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto info = knowing(c.values);
    RefusingStream stream;
    // Inverted on purpose: marking the refusal as already used turns it off for the cases that do
    // not ask for it.
    stream.refused = !c.refuseWrite;
    stream.failAt = c.failAt;
    EXPECT_EQ(kcomFailure, write(&stream, c.bytes, info.get()));
    // The helper put these same bytes into the stream before the filter ran, so equality means
    // that nothing was changed or that all of it was put back.
    EXPECT_EQ(c.bytes, stream.bytes);
  }
}

}  // namespace
