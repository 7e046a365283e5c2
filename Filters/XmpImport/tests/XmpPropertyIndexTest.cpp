// The wrapper's index of a packet's top-level properties (XmpPropertyIndex.h)
// answers reads of absent properties without exempi: every read through it
// must find what exempi itself finds in the same packet, and writes must
// not hide what they made.

#include <exempi/xmp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CXString.h"
#include "MyMetaXAP.h"
#include "XmpMaps.h"
#include "XmpNamespaces.h"
#include "XmpTestPackets.h"

namespace {

// Declared only inside one of the packets, on the property that uses it.
constexpr char kOwnNs[] = "http://velmora.example/ns/own/1.0/";
constexpr char kPdfNs[] = "http://ns.adobe.com/pdf/1.3/";

struct tQuery {
  const char* ns;
  std::string path;
};

// What the filter asks (every row of its map) and paths of every form the
// index must read right: items, prefixed and qualified steps, structure
// fields, aliases of arrays and of single items, undeclared namespaces.
std::vector<tQuery> queries() {
  std::vector<tQuery> all;
  // Takes in each row of each map entry, so a row added to the filter's map is checked here
  // without further work.
  for (const tXmpMapEntry& entry : g_xmpVelmoraMap) {
    for (unsigned r = 0; r < entry.rowCount; ++r) all.push_back({entry.rows[r].ns, xmpRowPath(entry.rows[r])});
  }
  // Many of these are present in one packet and absent in another. "subject[2]" finds "common" in
  // the first packet, whose bag has two items, while "subject[3]" finds nothing there; both kinds
  // of answer are needed.
  const tQuery more[] = {
      {kXmpNsDC, "title[1]"},
      {kXmpNsDC, "dc:title"},
      {kXmpNsDC, "title[1]/?xml:lang"},
      {kXmpNsDC, "subject[2]"},
      {kXmpNsDC, "subject[3]"},
      {kXmpNsDC, "creator[last()]"},
      {kXmpNsDC, "rights"},
      {kXmpNsDC, ""},
      {kXmpNsPhotoshop, "Author"},
      {kXmpNsPhotoshop, "Keywords[1]"},
      {kXmpNsPhotoshop, "photoshop:City"},
      {kXmpNsPhotoshop, "Copyright"},
      {kXmpNsTIFF, "Artist"},
      {kXmpNsTIFF, "DateTime"},
      {kXmpNsXMP, "Authors"},
      {kXmpNsXMP, "ModifyDate"},
      {kPdfNs, "Title"},
      {kPdfNs, "Subject"},
      {kXmpNsEXIF, "Flash/exif:Fired"},
      {kXmpNsEXIF, "Flash/exif:Mode"},
      {kXmpNsIptc4xmpCore, "CreatorContactInfo/Iptc4xmpCore:CiAdrCity"},
      {kOwnNs, "Thing"},
      {kOwnNs, "own:Thing"},
      {kOwnNs, "Other"},
      {"http://velmora.example/ns/never/", "Thing"},
  };
  all.insert(all.end(), std::begin(more), std::end(more));
  return all;
}

// Packets with aliases written as themselves (exempi moves them to the
// property they stand for), structures, a namespace of its own, and none.
const char* const kPackets[] = {
    "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Sea</rdf:li></rdf:Alt></dc:title>"
    "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bo</rdf:li></rdf:Seq></dc:creator>"
    "<dc:subject><rdf:Bag><rdf:li>k</rdf:li><rdf:li>common</rdf:li></rdf:Bag></dc:subject>"
    "<photoshop:Headline>Head</photoshop:Headline><photoshop:City>City</photoshop:City>"
    "<tiff:Make>Velmora</tiff:Make><exif:FNumber>28/10</exif:FNumber><xmp:Rating>3</xmp:Rating>",
    "<photoshop:Keywords><rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></photoshop:Keywords>"
    "<tiff:Artist>Cy</tiff:Artist><photoshop:Copyright>(c) Cy</photoshop:Copyright>"
    "<tiff:DateTime>2007-03-05T10:20:30</tiff:DateTime>",
    "<exif:Flash rdf:parseType=\"Resource\"><exif:Fired>True</exif:Fired><exif:Mode>2</exif:Mode></exif:Flash>"
    "<Iptc4xmpCore:CreatorContactInfo rdf:parseType=\"Resource\"><Iptc4xmpCore:CiAdrCity>Town"
    "</Iptc4xmpCore:CiAdrCity></Iptc4xmpCore:CreatorContactInfo>"
    "<own:Thing xmlns:own=\"http://velmora.example/ns/own/1.0/\">mine</own:Thing>",
    "",
};

class XmpPropertyIndex : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(1, xap.initialize()); }

  // May be called repeatedly on the same wrapper. The bytes stay in the member stream, so a test
  // can give exempi the very packet that the wrapper parsed.
  void load(const std::string& properties) {
    stream.bytes = xmpTestPacket(properties);
    ASSERT_EQ(1, xap.parse(&stream));
  }

  CMyMetaXAP xap;
  MemoryStream stream;
};

// Asks every query of every packet twice, once through the wrapper and once through a separate
// exempi object, and requires the same presence, value, option bits and item count.
TEST_F(XmpPropertyIndex, EveryReadFindsWhatExempiFinds) {
  const std::vector<tQuery> asked = queries();
  XmpStringPtr value = xmp_string_new();
  for (const char* properties : kPackets) {
    load(properties);
    // Without a working index the wrapper would pass all reads on to exempi, and the comparison
    // would prove nothing about the index.
    ASSERT_TRUE(xap.knowsItsProperties()) << properties;
    XmpPtr reference = xmp_new_empty();
    ASSERT_TRUE(xmp_parse(reference, stream.bytes.data(), stream.bytes.size()));
    unsigned found = 0;
    for (const tQuery& q : asked) {
      uint32_t bits = 0;
      const bool held = xmp_get_property(reference, q.ns, q.path.c_str(), value, &bits);
      std::string read;
      unsigned options = 0;
      // Compares absence as well as presence: a property the index overlooks gives 0 where exempi
      // has it, and one it invents gives 1.
      ASSERT_EQ(held ? 1 : 0, xap.get(q.ns, q.path.c_str(), &read, &options)) << q.path << " in " << properties;
      if (!held) continue;
      ++found;
      EXPECT_EQ(xmp_string_cstr(value), read) << q.path;
      EXPECT_EQ(bits, options) << q.path;
      // The index may only rule out what is truly absent, so it must answer yes for everything
      // exempi holds.
      EXPECT_TRUE(xap.mayHold(q.ns, q.path.c_str())) << q.path;
      if (!(bits & kXmpPropIsArray)) continue;
      // Counts by asking for the next item, from 1 on, until exempi has none. For the subject of
      // the first packet, items 1 and 2 are found and 3 is not, which leaves 2.
      int items = 0;
      while (xmp_get_array_item(reference, q.ns, q.path.c_str(), items + 1, nullptr, nullptr)) ++items;
      EXPECT_EQ(items, xap.countArrayItems(q.ns, q.path.c_str())) << q.path;
    }
    // The index answered absent reads and left the present ones to exempi.
    EXPECT_LT(found, asked.size()) << properties;
    // The last packet is the empty string and must yield no hit at all; each of the others must
    // yield at least one, or its queries would test only absence.
    EXPECT_EQ(*properties != 0, found > 0) << properties;
    xmp_free(reference);
  }
  xmp_string_free(value);
}

// Pairs each kind of setter with a read that must miss before the write and hit after it. Several
// reads go through another name of the property, so the index may not go by the written name
// alone.
TEST_F(XmpPropertyIndex, ReadsAfterAWriteFindWhatItWrote) {
  struct {
    const char* what;
    bool (*write)(CMyMetaXAP&);
    bool (*read)(CMyMetaXAP&);
  } const cases[] = {
      {"a plain value", [](CMyMetaXAP& x) -> bool { return x.set(kXmpNsEXIF, "Make", "Velmora", 0); },
       [](CMyMetaXAP& x) -> bool { return x.get(kXmpNsEXIF, "Make", nullptr, nullptr); }},
      {"a language alternative through its alias",
       [](CMyMetaXAP& x) -> bool { return x.setString(kXmpNsPhotoshop, "Title", CXString("Harbour")); },
       [](CMyMetaXAP& x) -> bool { return x.get(kXmpNsDC, "title[1]", nullptr, nullptr); }},
      {"array items", [](CMyMetaXAP& x) -> bool {
         CListOf<CXString> items;
         items.append(CXString("sea"));
         // Written as dc:subject but counted through photoshop:Keywords; any count above zero
         // passes as true.
         return x.setStringList(kXmpNsDC, "subject", items);
       },
       [](CMyMetaXAP& x) -> bool { return x.countArrayItems(kXmpNsPhotoshop, "Keywords"); }},
      {"a flag", [](CMyMetaXAP& x) -> bool { return x.setBoolean(kXmpNsXMPRights, "Marked", 1); },
       [](CMyMetaXAP& x) -> bool {
         int flag = 0;
         // Both the call's success and the flag must hold, so a value read back as false fails as
         // well.
         return x.getBoolean(kXmpNsPhotoshop, "Marked", &flag) && flag;
       }},
      {"a number", [](CMyMetaXAP& x) -> bool { return x.setInteger(kXmpNsXMP, "Rating", 4); },
       [](CMyMetaXAP& x) -> bool {
         int rating = 0;
         return x.getInteger(kXmpNsXMP, "Rating", &rating) && rating == 4;
       }},
      {"a wide number", [](CMyMetaXAP& x) -> bool { return x.setInteger64(kXmpNsEXIF, "Wide", 1LL << 40); },
       [](CMyMetaXAP& x) -> bool {
         long long wide = 0;
         // 1LL << 40 does not fit into 32 bits; cut down to them it would be 0 and fail the
         // comparison.
         return x.getInteger64(kXmpNsEXIF, "Wide", &wide) && wide == 1LL << 40;
       }},
      {"a real", [](CMyMetaXAP& x) -> bool { return x.setFloat(kXmpNsEXIF, "FNumber", 2.8); },
       [](CMyMetaXAP& x) -> bool {
         double real = 0;
         // Only the presence of the number is checked here, not its value.
         return x.getFloat(kXmpNsEXIF, "FNumber", &real);
       }},
      {"a date", [](CMyMetaXAP& x) -> bool { return x.setDate(kXmpNsXMP, "ModifyDate", 1200000000u); },
       [](CMyMetaXAP& x) -> bool {
         unsigned date = 0;
         return x.getDate(kXmpNsTIFF, "DateTime", &date) && date == 1200000000u;
       }},
  };
  for (const auto& c : cases) {
    // A fresh packet for each case: the write of the case before left the index unknowing, and
    // parsing must make it usable again.
    load("<tiff:Make>Velmora</tiff:Make>");
    ASSERT_TRUE(xap.knowsItsProperties()) << c.what;
    EXPECT_FALSE(c.read(xap)) << c.what << ": absent before the write";
    ASSERT_TRUE(c.write(xap)) << c.what;
    // After a write the wrapper gives up its index, so the read that follows is answered by exempi
    // and cannot be refused from an outdated list.
    EXPECT_FALSE(xap.knowsItsProperties()) << c.what;
    EXPECT_TRUE(c.read(xap)) << c.what;
  }
}

// A deletion makes no new property, so an answer of "absent" stays right and the index can be
// kept, unlike after a write.
TEST_F(XmpPropertyIndex, ADeletionLeavesThePropertyAbsentAndTheIndexKnowing) {
  load("<photoshop:City>City</photoshop:City><dc:subject><rdf:Bag><rdf:li>a</rdf:li></rdf:Bag></dc:subject>");
  xap.deleteProperty(kXmpNsPhotoshop, "City");
  xap.deleteProperty(kXmpNsPhotoshop, "Keywords");  // the alias of dc:subject
  EXPECT_TRUE(xap.knowsItsProperties());
  EXPECT_EQ(0, xap.get(kXmpNsPhotoshop, "City", nullptr, nullptr));
  // The array was deleted under its alias and must be gone under its real name too.
  EXPECT_EQ(0, xap.countArrayItems(kXmpNsDC, "subject"));
}

// Goes through three states: nothing parsed yet, a good packet, and a broken one after it. The
// failed parse must also drop the index of the good packet.
TEST_F(XmpPropertyIndex, KnowsNothingWithoutAPacketThatParsed) {
  EXPECT_FALSE(xap.knowsItsProperties());
  load("<photoshop:City>City</photoshop:City>");
  EXPECT_TRUE(xap.knowsItsProperties());
  MemoryStream broken;
  broken.bytes = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF";
  EXPECT_EQ(0, xap.parse(&broken));
  EXPECT_FALSE(xap.knowsItsProperties());
  // Whatever the broken parse left, reads go to exempi.
  EXPECT_TRUE(xap.mayHold(kXmpNsPhotoshop, "Nothing"));
}

TEST_F(XmpPropertyIndex, ReadsEveryItemOfALongArray) {
  std::string items;
  // The items run from k0 to k2999, so the text of the last one shows whether the list is complete
  // and in order.
  for (int i = 0; i < 3000; ++i) items += "<rdf:li>k" + std::to_string(i) + "</rdf:li>";
  load("<dc:subject><rdf:Bag>" + items + "</rdf:Bag></dc:subject><photoshop:City>City</photoshop:City>");
  ASSERT_TRUE(xap.knowsItsProperties());
  CListOf<CXString> list;
  EXPECT_EQ(1, xap.getStringList(kXmpNsPhotoshop, "Keywords", 0, 1, &list));
  ASSERT_EQ(3000u, list.count);
  EXPECT_EQ("k2999", list.elements[2999].getUTF8String());
  // The city stands behind the long array, so the index has to get past all the items to know it.
  EXPECT_EQ(1, xap.get(kXmpNsPhotoshop, "City", nullptr, nullptr));
}

}  // namespace
