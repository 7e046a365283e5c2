// The request packs of the worker channel, one case per pack: the items a
// builder puts, in order and item by item; what the reader gives back; the
// defaults of absent optional items; and that every missing required item
// fails the reader. Then the enumeration callbacks over damaged items, and
// the progress packs of the cataloging events.

#include "CCatalogerChannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CPackOwner.h"
#include "CUtils.h"
#include "IPack.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "upkPack.h"

namespace {

const _GUID kConverter = {0x1B4E28BA, 0x2FA1, 0x11D2, {0x88, 0x3F, 0x00, 0x16, 0xD3, 0xCC, 0xA4, 0x27}};
const _GUID kFieldA = {0x00000001, 0x0002, 0x0003, {4, 5, 6, 7, 8, 9, 10, 11}};
const _GUID kFieldB = {0x0000000F, 0x0002, 0x0003, {4, 5, 6, 7, 8, 9, 10, 11}};

std::string text(const CXString& value) { return utf8Of(value); }
std::string text(int value) { return std::to_string(value); }
std::string text(const _GUID& value) { return utf8Of(CXString(value)); }
std::string text(IPack* pack) {
  if (!pack) return "none";
  unsigned count = 0;
  pack->countItems(&count);
  return "pack of " + std::to_string(count);
}
std::string text(const CStdSet<int>& values) {
  std::string list;
  CStdSet<int>::CIterator position;
  int value = 0;
  position.initialize(values);
  while (position.next(&value)) list += (list.empty() ? "" : ",") + std::to_string(value);
  return "{" + list + "}";
}
// In the order of their texts.
std::string text(const CStdSet<_GUID>& values) {
  std::set<std::string> texts;
  CStdSet<_GUID>::CIterator position;
  _GUID value = {};
  position.initialize(values);
  while (position.next(&value)) texts.insert(text(value));
  std::string list;
  for (const std::string& guid : texts) list += (list.empty() ? "" : ",") + guid;
  return "{" + list + "}";
}
std::string text(const CStdVector<tItemIdentifier>& items) {
  std::string list;
  tItemIdentifier item = {};
  for (unsigned index = 0; index < items.size() && items.get(index, &item); ++index)
    list += (list.empty() ? "" : ",") + std::to_string(item.catalogID) + "/" + std::to_string(item.recordID);
  return "[" + list + "]";
}

// The outputs of a reader, one line each, prefixed by its result.
template <class... Outputs>
std::string outputs(int read, const Outputs&... values) {
  std::string lines = read ? "read" : "failed";
  ((lines += "\n" + text(values)), ...);
  return lines;
}

// One item of a record pack: "KEY type value" with the value as its type
// reads (longs and long arrays as decimal numbers, packs by their count).
std::string itemOf(IPack* pack, unsigned index) {
  unsigned key = 0, type = 0, size = 0;
  pack->getIndKey(index, &key);
  pack->getItemInfo(key, &type, &size);
  std::string value;
  if (type == "Long"_4cc) {
    std::vector<int> longs(size / 4);
    unsigned count = unsigned(longs.size());
    pack->getLongArray(key, longs.data(), &count);
    for (int number : longs) value += (value.empty() ? "" : ",") + std::to_string(number);
  } else if (type == "Bool"_4cc) {
    int flag = 0;
    pack->getBool(key, &flag);
    value = std::to_string(flag);
  } else if (type == "gUid"_4cc) {
    _GUID guid = {};
    pack->getGUID(key, &guid);
    value = text(guid);
  } else if (type == "reco"_4cc || type == "list"_4cc) {
    CInterfacePtr<IPack> nested;
    pack->getPack(key, &nested);
    value = text(nested);
  } else {
    CXString string;
    pack->getString(key, &string);
    value = text(string);
  }
  return utf8Of(CUtils::keyToString(key)) + " " + utf8Of(CUtils::keyToString(type)) + " " + value;
}

std::vector<std::string> itemsOf(IPack* pack) {
  std::vector<std::string> items;
  unsigned count = 0;
  pack->countItems(&count);
  for (unsigned index = 0; index < count; ++index) items.push_back(itemOf(pack, index));
  return items;
}

std::string keyOf(const std::string& item) { return item.substr(0, 4); }

unsigned keyFrom(const std::string& text) { return fourCharCode(u8(text[0]), u8(text[1]), u8(text[2]), u8(text[3])); }

CInterfacePtr<IPack> newRecord() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// A copy of the pack without the item `key`.
CInterfacePtr<IPack> without(IPack* pack, unsigned key) {
  CInterfacePtr<IPack> copy;
  EXPECT_EQ(kcomSuccess, pack->createCopy(&copy));
  EXPECT_EQ(kcomSuccess, copy->deleteItem(key));
  return copy;
}

struct tPackCase {
  const char* name;
  std::function<int(IPack**)> build;
  // The items in the builder's order.
  std::vector<std::string> items;
  // The keys that the reader takes as optional.
  std::set<std::string> optional;
  // Reads the pack with every output wanted (some filled before, to show
  // what the reader empties, keeps or sets) and lists the outputs.
  std::function<std::string(IPack*)> read;
  std::string expected;
};

// The test's values of the requests.
struct tRequestValues {
  tRequestValues() {
    EXPECT_EQ(kcomSuccess, stores->putString("Stor"_4cc, CXString("remote")));
    EXPECT_EQ(kcomSuccess, trigger->putLong("Trig"_4cc, 1));
    categories.add(12);
    categories.add(5);
    records.add(301);
    records.add(300);
    fields.add(kFieldB);
    fields.add(kFieldA);
    items.add({7, 100});
    items.add({8, 200});
    items.add({7, 101});
  }
  CXString server = "catalogs.example";
  CXString login = "anna";
  CXString password = "s3cret";
  CXString userID = "{C0FFEE00-0000-0000-0000-000000000001}";
  CXString table = "AssetRecords";
  CXString assets = "/Volumes/A/one.tif";
  CXString set = "Default";
  CXString permissions = "Standard";
  CInterfacePtr<IPack> stores = newRecord();
  CInterfacePtr<IPack> trigger = newRecord();
  CStdSet<int> categories;
  CStdSet<int> records;
  CStdSet<_GUID> fields;
  CStdVector<tItemIdentifier> items;
};

// Outputs of the readers, filled with values that the reader must replace
// or keep.
struct tReadOutputs {
  CXString server, login, password, userID, table = "old", assets = "old", set, permissions, destination = "old",
                                            parameters, checkInUser, comment, action;
  int catalogID = 99, recordID = 99, showUI = 9, force = 9, contained = 9, keep = 9, want = 9, value = 0;
  u32 flags = 0, version = 99;
  _GUID classID = {};
  CInterfacePtr<IPack> stores, input, catalogData, actionData, recordData;
  CStdSet<int> categories, records;
  CStdSet<_GUID> fields;
  CStdVector<tItemIdentifier> items;
  tReadOutputs() {
    categories.add(-5);
    records.add(-5);
    fields.add(kConverter);
    items.add({-5, -5});
  }
};

// A check-in pack as the parent's library never sends it.
int buildCheckInPack(const tRequestValues& v, IPack** out) {
  CInterfacePtr<IPack> list;
  EXPECT_EQ(kcomSuccess, createListPackInstance(&list));
  EXPECT_EQ(kcomSuccess, list->appendPtr("gUid"_4cc, reinterpret_cast<const unsigned char*>(&kFieldA), 16));
  CInterfacePtr<IPack> pack = newRecord();
  pack->putString(kccKeyServer, v.server);
  pack->putString(kccKeyLogin, v.login);
  pack->putString(kccKeyPassword, v.password);
  pack->putString(kccKeyTable, v.table);
  pack->putLong(kccKeyCatalogID, 7);
  pack->putLong(kccKeyRecordID, 300);
  pack->putString(kccKeyCheckInUser, CXString("ben"));
  pack->putString(kccKeyComment, CXString("new scan"));
  pack->putString(kccKeyAssetHandlingSet, v.set);
  pack->putString(kccKeyUserID, v.userID);
  pack->putPack(kccKeyFields, list);
  pack->putPack(kccKeyRemoteStores, v.stores);
  pack->putBool(kccKeyShowUI, 1);
  pack->putBool(kccKeyKeepCheckedOut, 1);
  *out = pack.detach();
  return 1;
}

std::vector<tPackCase> packCases(const tRequestValues& v) {
  typedef CCatalogerChannel C;
  const std::string login = "CSER UChr catalogs.example|CUSE UChr anna|CPAS UChr s3cret";
  const auto lines = [](std::initializer_list<std::string> parts) {
    std::vector<std::string> items;
    for (const std::string& part : parts) {
      size_t start = 0;
      for (size_t bar; (bar = part.find('|', start)) != std::string::npos; start = bar + 1)
        items.push_back(part.substr(start, bar - start));
      items.push_back(part.substr(start));
    }
    return items;
  };
  return {
      {"catalog pack",
       [&](IPack** out) {
         return C::buildCatalogOptionPack(v.server, v.login, v.password, v.assets, v.table, 7, v.set, v.permissions,
                                          0x21, v.userID, v.stores, out, 1, v.categories);
       },
       lines({login, "TabN UChr AssetRecords|CCID Long 7|CSUI Bool 1|CCTI Long 5,12",
              "CPAT UChr /Volumes/A/one.tif|AHST UChr Default|PERT UChr Standard|FLAG Long 33",
              "CUID UChr {C0FFEE00-0000-0000-0000-000000000001}|RAST reco pack of 1"}),
       {"CCTI", "RAST"},
       [](IPack* pack) {
         tReadOutputs o;
         const int read = C::getFromCatalogOptionPack(pack, &o.server, &o.login, &o.password, &o.assets, &o.table,
                                                      &o.catalogID, &o.set, &o.permissions, &o.flags, &o.userID,
                                                      &o.stores, &o.showUI, &o.categories);
         return outputs(read, o.server, o.login, o.password, o.assets, o.table, o.catalogID, o.set, o.permissions,
                        int(o.flags), o.userID, o.stores, o.showUI, o.categories);
       },
       "read\ncatalogs.example\nanna\ns3cret\n/Volumes/A/one.tif\nAssetRecords\n7\nDefault\n"
       "Standard\n33\n{C0FFEE00-0000-0000-0000-000000000001}\npack of 1\n1\n{5,12}"},
      {"catalog pack without categories or stores",
       [&](IPack** out) {
         return C::buildCatalogOptionPack(v.server, v.login, v.password, v.assets, v.table, 7, v.set, v.permissions,
                                          0, v.userID, nullptr, out, 0, CStdSet<int>());
       },
       lines({login, "TabN UChr AssetRecords|CCID Long 7|CSUI Bool 0",
              "CPAT UChr /Volumes/A/one.tif|AHST UChr Default|PERT UChr Standard|FLAG Long 0",
              "CUID UChr {C0FFEE00-0000-0000-0000-000000000001}"}),
       {},
       [](IPack* pack) {
         tReadOutputs o;
         o.stores = newRecord();
         const int read = C::getFromCatalogOptionPack(pack, &o.server, &o.login, &o.password, &o.assets, &o.table,
                                                      &o.catalogID, &o.set, &o.permissions, &o.flags, &o.userID,
                                                      &o.stores, &o.showUI, &o.categories);
         return outputs(read, o.stores, o.showUI, o.categories);
       },
       "read\nnone\n0\n{}"},
      {"update pack",
       [&](IPack** out) {
         return C::buildUpdateOptionPack(v.server, v.login, v.password, v.table, 7, v.records, v.assets, 1, 0, v.set,
                                         v.permissions, v.userID, v.stores, out, 1, &v.fields);
       },
       lines({login, "TabN UChr AssetRecords|CCID Long 7|Itms Long 300,301|CFRC Bool 1|CREC Bool 0",
              "AHST UChr Default|PERT UChr Standard|CUID UChr {C0FFEE00-0000-0000-0000-000000000001}|CSUI Bool 1",
              "Fiel list pack of 2|RAST reco pack of 1|CPAT UChr /Volumes/A/one.tif"}),
       {"Itms", "Fiel", "RAST", "CPAT"},
       [](IPack* pack) {
         tReadOutputs o;
         const int read = C::getFromUpdateOptionPack(pack, &o.server, &o.login, &o.password, &o.table, &o.catalogID,
                                                     &o.records, &o.assets, &o.force, &o.contained, &o.set,
                                                     &o.permissions, &o.userID, &o.stores, &o.showUI, &o.fields);
         return outputs(read, o.server, o.login, o.password, o.table, o.catalogID, o.records, o.assets, o.force,
                        o.contained, o.set, o.permissions, o.userID, o.stores, o.showUI, o.fields);
       },
       // The reader's field set keeps what it held and gains the pack's.
       "read\ncatalogs.example\nanna\ns3cret\nAssetRecords\n7\n{300,301}\n/Volumes/A/one.tif\n1\n"
       "0\nDefault\nStandard\n{C0FFEE00-0000-0000-0000-000000000001}\npack of 1\n1\n"
       "{{00000001-0002-0003-0405-060708090a0b},{0000000f-0002-0003-0405-060708090a0b},"
       "{1b4e28ba-2fa1-11d2-883f-0016d3cca427}}"},
      {"update pack without asset text, fields or stores",
       [&](IPack** out) {
         const CStdSet<_GUID> none;
         return C::buildUpdateOptionPack(v.server, v.login, v.password, v.table, 7, v.records, "", 0, 1, v.set,
                                         v.permissions, v.userID, nullptr, out, 0, &none);
       },
       lines({login, "TabN UChr AssetRecords|CCID Long 7|Itms Long 300,301|CFRC Bool 0|CREC Bool 1",
              "AHST UChr Default|PERT UChr Standard|CUID UChr {C0FFEE00-0000-0000-0000-000000000001}|CSUI Bool 0"}),
       {"Itms"},
       [](IPack* pack) {
         tReadOutputs o;
         const int read = C::getFromUpdateOptionPack(pack, &o.server, &o.login, &o.password, &o.table, &o.catalogID,
                                                     &o.records, &o.assets, &o.force, &o.contained, &o.set,
                                                     &o.permissions, &o.userID, &o.stores, &o.showUI, &o.fields);
         return outputs(read, o.assets, o.stores, o.fields);
       },
       "read\n\nnone\n{{1b4e28ba-2fa1-11d2-883f-0016d3cca427}}"},
      {"check-in pack", [&](IPack** out) { return buildCheckInPack(v, out); },
       lines({login, "TabN UChr AssetRecords|CCID Long 7|CIID Long 300|CIUS UChr ben|CCOM UChr new scan",
              "AHST UChr Default|CUID UChr {C0FFEE00-0000-0000-0000-000000000001}|Fiel list pack of 1",
              "RAST reco pack of 1|CSUI Bool 1|CKCO Bool 1"}),
       {"Fiel", "RAST"},
       [](IPack* pack) {
         tReadOutputs o;
         const int read = C::getFromCheckInOptionPack(pack, &o.server, &o.login, &o.password, &o.table,
                                                      &o.catalogID, &o.recordID, &o.checkInUser, &o.comment, &o.set,
                                                      &o.userID, &o.stores, &o.showUI, &o.keep, &o.fields);
         return outputs(read, o.server, o.login, o.password, o.table, o.catalogID, o.recordID, o.checkInUser,
                        o.comment, o.set, o.userID, o.stores, o.showUI, o.keep, o.fields);
       },
       "read\ncatalogs.example\nanna\ns3cret\nAssetRecords\n7\n300\nben\nnew scan\nDefault\n"
       "{C0FFEE00-0000-0000-0000-000000000001}\npack of 1\n1\n1\n"
       "{{00000001-0002-0003-0405-060708090a0b},{1b4e28ba-2fa1-11d2-883f-0016d3cca427}}"},
      {"record convert pack of a record",
       [&](IPack** out) {
         return C::buildConvertAssetOptionPack(v.server, v.login, v.password, v.table, 7, 300, "", "/out/one.jpg",
                                               "quality=8", kConverter, v.set, v.userID, v.stores, out, 1, 3);
       },
       lines({login, "TabN UChr AssetRecords|CCID Long 7|CIID Long 300|CSUI Bool 1|CDST UChr /out/one.jpg",
              "CONV UChr quality=8|AHST UChr Default|CUID UChr {C0FFEE00-0000-0000-0000-000000000001}",
              "CGUI gUid {1b4e28ba-2fa1-11d2-883f-0016d3cca427}|AVER Long 3|RAST reco pack of 1"}),
       {"TabN", "CCID", "CIID", "CDST", "AVER", "RAST"},
       [](IPack* pack) {
         tReadOutputs o;
         const int read = C::getFromConvertOptionPack(pack, &o.server, &o.login, &o.password, &o.table, &o.catalogID,
                                                      &o.recordID, &o.assets, &o.destination, &o.parameters,
                                                      &o.classID, &o.set, &o.userID, &o.stores, &o.showUI,
                                                      &o.version);
         return outputs(read, o.server, o.login, o.password, o.table, o.catalogID, o.recordID, o.assets,
                        o.destination, o.parameters, o.classID, o.set, o.userID, o.stores, o.showUI, int(o.version));
       },
       "read\ncatalogs.example\nanna\ns3cret\nAssetRecords\n7\n300\n\n/out/one.jpg\nquality=8\n"
       "{1b4e28ba-2fa1-11d2-883f-0016d3cca427}\nDefault\n{C0FFEE00-0000-0000-0000-000000000001}\npack of 1\n1\n3"},
      {"record convert pack of an asset reference",
       [&](IPack** out) {
         return C::buildConvertAssetOptionPack(v.server, v.login, v.password, "", -1, -1, "/Volumes/A/one.tif", "",
                                               "", kConverter, v.set, v.userID, nullptr, out, 0, 0);
       },
       lines({login, "CSUI Bool 0|CPAT UChr /Volumes/A/one.tif|CONV UChr |AHST UChr Default",
              "CUID UChr {C0FFEE00-0000-0000-0000-000000000001}|CGUI gUid {1b4e28ba-2fa1-11d2-883f-0016d3cca427}"}),
       {"CPAT"},
       [](IPack* pack) {
         tReadOutputs o;
         const int read = C::getFromConvertOptionPack(pack, &o.server, &o.login, &o.password, &o.table, &o.catalogID,
                                                      &o.recordID, &o.assets, &o.destination, &o.parameters,
                                                      &o.classID, &o.set, &o.userID, &o.stores, &o.showUI,
                                                      &o.version);
         return outputs(read, o.table, o.catalogID, o.recordID, o.assets, o.destination, o.stores, int(o.version));
       },
       "read\n\n-1\n-1\n/Volumes/A/one.tif\n\nnone\n0"},
      {"file convert pack",
       [&](IPack** out) {
         return C::buildConvertAssetOptionPack("/Volumes/A/one.tif", "/out/one.jpg", "quality=8", kConverter, v.set,
                                               v.stores, out, 1, 0);
       },
       lines({"CPAT UChr /Volumes/A/one.tif|CDST UChr /out/one.jpg|CONV UChr quality=8|AHST UChr Default",
              "CGUI gUid {1b4e28ba-2fa1-11d2-883f-0016d3cca427}|CSUI Bool 1|AVER Long 0|RAST reco pack of 1"}),
       {"AVER", "RAST"},
       [](IPack* pack) {
         tReadOutputs o;
         const int read = C::getFromConvertOptionPack(pack, &o.assets, &o.destination, &o.parameters, &o.classID,
                                                      &o.set, &o.stores, &o.showUI, &o.version);
         return outputs(read, o.assets, o.destination, o.parameters, o.classID, o.set, o.stores, o.showUI,
                        int(o.version));
       },
       "read\n/Volumes/A/one.tif\n/out/one.jpg\nquality=8\n{1b4e28ba-2fa1-11d2-883f-0016d3cca427}\nDefault\n"
       "pack of 1\n1\n0"},
      {"pixmap pack",
       [&](IPack** out) {
         return C::buildGetAssetPixmapOptionPack("/Volumes/A/one.tif", "/tmp/previews", kFieldA, out, 0, 2);
       },
       lines({"CPAT UChr /Volumes/A/one.tif|CDST UChr /tmp/previews",
              "CGUI gUid {00000001-0002-0003-0405-060708090a0b}|CSUI Bool 0|AVER Long 2"}),
       {"AVER"},
       [](IPack* pack) {
         tReadOutputs o;
         const int read =
             C::getFromGetAssetPixmapOptionPack(pack, &o.assets, &o.destination, &o.classID, &o.showUI, &o.version);
         return outputs(read, o.assets, o.destination, o.classID, o.showUI, int(o.version));
       },
       "read\n/Volumes/A/one.tif\n/tmp/previews\n{00000001-0002-0003-0405-060708090a0b}\n0\n2"},
      {"action pack",
       [&](IPack** out) {
         return C::buildDoAssetActionOptionPack(v.server, v.login, v.password, v.table, v.items, "", "Make JPEG",
                                                v.userID, v.stores, out, 1, 1);
       },
       lines({"Itms Long 7,100,8,200,7,101|TabN UChr AssetRecords", login,
              "CSUI Bool 1|TRes Bool 1|CPAT UChr |AAct UChr Make JPEG",
              "CUID UChr {C0FFEE00-0000-0000-0000-000000000001}|RAST reco pack of 1"}),
       {"Itms", "RAST"},
       [](IPack* pack) {
         tReadOutputs o;
         const int read = C::getFromDoAssetActionOptionPack(pack, &o.server, &o.login, &o.password, &o.table,
                                                            &o.items, &o.assets, &o.action, &o.userID, &o.stores,
                                                            &o.showUI, &o.want);
         return outputs(read, o.server, o.login, o.password, o.table, o.items, o.assets, o.action, o.userID,
                        o.stores, o.showUI, o.want);
       },
       "read\ncatalogs.example\nanna\ns3cret\nAssetRecords\n[7/100,8/200,7/101]\n\nMake JPEG\n"
       "{C0FFEE00-0000-0000-0000-000000000001}\npack of 1\n1\n1"},
      {"trigger pack",
       [&](IPack** out) {
         return C::buildPerformVJCTriggerActionPack(v.login, v.password, v.userID, v.trigger, 42, nullptr, kFieldB,
                                                    v.trigger, nullptr, out);
       },
       lines({"CSER UChr localhost|CUSE UChr anna|CPAS UChr s3cret|CUID UChr {C0FFEE00-0000-0000-0000-000000000001}",
              "TrIn reco pack of 1|TrCT Long 42|TrAI gUid {0000000f-0002-0003-0405-060708090a0b}",
              "TrAD reco pack of 1"}),
       {"TrIn", "TrAD"},
       [](IPack* pack) {
         tReadOutputs o;
         o.catalogData = newRecord();
         const int read = C::getFromPerformVJCTriggerActionPack(&o.server, &o.login, &o.password, &o.userID, pack,
                                                                &o.input, &o.value, &o.catalogData, &o.classID,
                                                                &o.actionData, &o.recordData);
         return outputs(read, o.server, o.login, o.password, o.userID, o.input, o.value, o.catalogData, o.classID,
                        o.actionData, o.recordData);
       },
       "read\nlocalhost\nanna\ns3cret\n{C0FFEE00-0000-0000-0000-000000000001}\npack of 1\n42\nnone\n"
       "{0000000f-0002-0003-0405-060708090a0b}\npack of 1\nnone"},
  };
}

}  // namespace

TEST(CatalogerOptionPacks, EachBuilderPutsItsItemsInOrderAndItsReaderGivesThemBack) {
  const tRequestValues values;
  for (const tPackCase& c : packCases(values)) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(1, c.build(&pack));
    EXPECT_EQ(c.items, itemsOf(pack));
    EXPECT_EQ(c.expected, c.read(pack));
  }
  EXPECT_EQ(0u, takeError());
}

TEST(CatalogerOptionPacks, EveryMissingRequiredItemFailsTheReaderAndAMissingOptionalOneDoesNot) {
  const tRequestValues values;
  for (const tPackCase& c : packCases(values)) {
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(1, c.build(&pack));
    for (const std::string& item : c.items) {
      const std::string key = keyOf(item);
      SCOPED_TRACE(std::string(c.name) + " without " + key);
      const std::string read = c.read(without(pack, keyFrom(key)));
      EXPECT_EQ(c.optional.count(key) ? "read" : "failed", read.substr(0, read.find('\n')));
    }
  }
  uerResetError();
}

TEST(CatalogerOptionPacks, AnItemOfTheWrongKindFailsTheReaderAndAnUnwantedFlagNeedsNoItem) {
  const tRequestValues v;
  typedef CCatalogerChannel C;
  CInterfacePtr<IPack> catalog;
  ASSERT_EQ(1, C::buildCatalogOptionPack(v.server, v.login, v.password, v.assets, v.table, 7, v.set, v.permissions, 0,
                                         v.userID, nullptr, &catalog, 1, v.categories));
  int catalogID = 0, showUI = 0;
  CStdSet<int> categories;
  const auto readCatalog = [&](IPack* pack, int* showUIOut) {
    return C::getFromCatalogOptionPack(pack, nullptr, nullptr, nullptr, nullptr, nullptr, &catalogID, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, showUIOut, &categories);
  };
  CInterfacePtr<IPack> textualID = without(catalog, kccKeyCatalogID);
  ASSERT_EQ(kcomSuccess, textualID->putString(kccKeyCatalogID, CXString("seven")));
  EXPECT_EQ(0, readCatalog(textualID, &showUI));
  EXPECT_EQ(0, readCatalog(without(catalog, kccKeyShowUI), &showUI));
  EXPECT_EQ(1, readCatalog(without(catalog, kccKeyShowUI), nullptr));

  // Categories of another item type are no categories.
  CInterfacePtr<IPack> textualCategories = without(catalog, kccKeyCategories);
  ASSERT_EQ(kcomSuccess, textualCategories->putString(kccKeyCategories, CXString("5,12")));
  categories.add(3);
  EXPECT_EQ(1, readCatalog(textualCategories, &showUI));
  EXPECT_EQ("{}", text(categories));

  CInterfacePtr<IPack> pixmap;
  ASSERT_EQ(1, C::buildGetAssetPixmapOptionPack("/a.tif", "/tmp", kFieldA, &pixmap, 0, 0));
  CInterfacePtr<IPack> textualGUID = without(pixmap, kccKeyClassID);
  ASSERT_EQ(kcomSuccess, textualGUID->putString(kccKeyClassID, CXString("a text longer than a GUID")));
  _GUID classID = {};
  EXPECT_EQ(0, C::getFromGetAssetPixmapOptionPack(textualGUID, nullptr, nullptr, &classID, nullptr, nullptr));

  CInterfacePtr<IPack> action;
  ASSERT_EQ(1, C::buildDoAssetActionOptionPack(v.server, v.login, v.password, v.table, v.items, "", "Make JPEG",
                                               v.userID, nullptr, &action, 0, 1));
  EXPECT_EQ(1, C::getFromDoAssetActionOptionPack(without(action, kccKeyWantResult), nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  CInterfacePtr<IPack> checkIn;
  ASSERT_EQ(1, buildCheckInPack(v, &checkIn));
  EXPECT_EQ(1, C::getFromCheckInOptionPack(without(checkIn, kccKeyKeepCheckedOut), nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr));
  EXPECT_EQ(0, C::getFromCatalogOptionPack(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  uerResetError();
}

TEST(CatalogerOptionPacks, CallbacksReadNoMoreThanTheItemAndEndTheWalkAtTheirItem) {
  typedef CCatalogerChannel C;
  const int longs[3] = {4, 5, 6};
  const auto* bytes = reinterpret_cast<const unsigned char*>(longs);
  struct tCase {
    u32 key, type, size;
    const char* ids;
    const char* items;
    unsigned char more;
  };
  // Results of getItemIDsProc and getItemsProc over sets that held {-1}
  // and [-1/-1].
  const tCase cases[] = {
      {kccKeyItems, "Long"_4cc, 12, "{4,5,6}", "[4/5]", 0},
      // A cut value counts for nothing.
      {kccKeyItems, "Long"_4cc, 6, "{4}", "[]", 0},
      {kccKeyItems, "text"_4cc, 12, "{-1}", "[-1/-1]", 0},
      {kccKeyTable, "Long"_4cc, 12, "{-1}", "[-1/-1]", 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.size);
    CStdSet<int> ids;
    ids.add(-1);
    CStdVector<tItemIdentifier> items;
    items.add({-1, -1});
    unsigned char more = 1;
    EXPECT_EQ(1, C::getItemIDsProc(c.key, c.type, c.size, bytes, &ids, &more));
    EXPECT_EQ(c.more, more);
    more = 1;
    EXPECT_EQ(1, C::getItemsProc(c.key, c.type, c.size, bytes, &items, &more));
    EXPECT_EQ(c.more, more);
    EXPECT_EQ(c.ids, text(ids));
    EXPECT_EQ(c.items, text(items));
  }
  CStdSet<int> categories;
  unsigned char more = 1;
  EXPECT_EQ(1, C::getCategoriesProc(kccKeyCategories, "Long"_4cc, 8, bytes, &categories, &more));
  EXPECT_EQ("{4,5}", text(categories));
  EXPECT_EQ(0, more);

  // Field GUIDs: only whole 'gUid' items, and the walk goes on.
  CStdSet<_GUID> fields;
  more = 1;
  const auto* field = reinterpret_cast<const unsigned char*>(&kFieldA);
  EXPECT_EQ(1, C::getFieldUIDs(0, "gUid"_4cc, 16, field, &fields, &more));
  EXPECT_EQ(1, C::getFieldUIDs(1, "gUid"_4cc, 8, field, &fields, &more));
  EXPECT_EQ(1, C::getFieldUIDs(2, "Long"_4cc, 16, field, &fields, &more));
  EXPECT_EQ("{{00000001-0002-0003-0405-060708090a0b}}", text(fields));
  EXPECT_EQ(1, more);
}

namespace {

std::vector<std::string> keysOf(unsigned char** pack) {
  std::vector<std::string> keys;
  u32 count = 0;
  upkCountItems(pack, &count);
  for (u32 index = 0; index < count; ++index) {
    u32 key = 0;
    upkRecGetIndKey(pack, index, &key);
    keys.push_back(utf8Of(CUtils::keyToString(key)));
  }
  return keys;
}

std::string textOf(const tCatalogingProgress& p) {
  return std::to_string(p.event) + " record " + std::to_string(p.recordID) + " processed " +
         std::to_string(p.processed) + " total " + std::to_string(p.total) + " name '" + utf8Of(p.name) +
         "' canceled " + std::to_string(p.canceled) + " message '" + utf8Of(p.message) + "'";
}

}  // namespace

TEST(CatalogerProgressPacks, EachEventPutsExactlyItsItemsAndReadsBackAsItCame) {
  struct tCase {
    int event;
    std::vector<std::string> keys;
    const char* readBack;
  };
  const tCase cases[] = {
      {0, {"PMsg"}, "0 record -1 processed 0 total 0 name '' canceled 0 message ''"},
      {1, {"PMsg", "Ccld"}, "1 record -1 processed 0 total 0 name '' canceled 1 message ''"},
      {2, {"PMsg", "TCnt"}, "2 record -1 processed 0 total 40 name '' canceled 0 message ''"},
      {3, {"PMsg", "RcID", "CCnt", "ANam"}, "3 record 77 processed 9 total 0 name 'one.tif' canceled 0 message ''"},
      {4, {"PMsg", "RcID", "CCnt", "ANam"}, "4 record 77 processed 9 total 0 name 'one.tif' canceled 0 message ''"},
      {5, {"PMsg", "CCnt", "ANam"}, "5 record -1 processed 9 total 0 name 'one.tif' canceled 0 message ''"},
      {6, {"PMsg", "CCnt", "ANam", "EMsg"},
       "6 record -1 processed 9 total 0 name 'one.tif' canceled 0 message 'unreadable'"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.event);
    tCatalogingProgress progress;
    progress.event = c.event;
    progress.recordID = 77;
    progress.processed = 9;
    progress.total = 40;
    progress.name = "one.tif";
    progress.canceled = 1;
    progress.message = "unreadable";
    CPackOwner pack;
    ASSERT_EQ(1, CCatalogerChannel::buildProgressPack(progress, &pack.pack));
    EXPECT_EQ(c.keys, keysOf(pack.pack));
    tCatalogingProgress read;
    ASSERT_EQ(1, CCatalogerChannel::getFromProgressPack(pack.pack, &read));
    EXPECT_EQ(c.readBack, textOf(read));
  }
}

TEST(CatalogerProgressPacks, AbsentItemsReadAsTheirDefaultsAndEmptyTextsAreLeftOut) {
  tCatalogingProgress failed;
  failed.event = 6;
  failed.processed = 2;
  CPackOwner pack;
  ASSERT_EQ(1, CCatalogerChannel::buildProgressPack(failed, &pack.pack));
  EXPECT_EQ(std::vector<std::string>({"PMsg", "CCnt"}), keysOf(pack.pack));

  CPackOwner added;
  ASSERT_EQ(1, upkNewRec(&added.pack));
  ASSERT_EQ(1, upkRecPutLong(added.pack, kccKeyEvent, 3));
  tCatalogingProgress read;
  read.recordID = 5;
  read.name = "stale";
  ASSERT_EQ(1, CCatalogerChannel::getFromProgressPack(added.pack, &read));
  EXPECT_EQ("3 record -1 processed 0 total 0 name '' canceled 0 message ''", textOf(read));

  CPackOwner withoutEvent;
  ASSERT_EQ(1, upkNewRec(&withoutEvent.pack));
  EXPECT_EQ(0, CCatalogerChannel::getFromProgressPack(withoutEvent.pack, &read));
  uerResetError();
}
