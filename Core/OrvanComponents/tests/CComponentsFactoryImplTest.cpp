// The components factory, reached through the base library's creation
// functions (comsComponentsFactory.h) once the module is registered.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "CXString.h"
#include "FourCharCode.h"
#include "IComponentsFactory.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "IIDList.h"
#include "IPixmap.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ObjectPackTestSupport.h"
#include "OrvanComponentsTestSupport.h"
#include "TestFolder.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"

namespace {

// Calls the creation functions for packs, queries, streams, pixmaps, ID lists and other objects,
// and checks what they hand out. The first tests look at content: the bytes of new packs, the
// values placed by a template and the kind of query a pack turns into. The last test looks at
// ownership, sending creation functions through expectOneReference and failing calls through
// expectNothingHandedOut. Failures also leave an error number, which the tests take before going
// on so that it is not read as the result of a later call.
constexpr u32 kReco = "reco"_4cc;
constexpr u32 kList = "list"_4cc;
constexpr u32 kPackType = "PACK"_4cc;

class ComponentsFactory : public OrvanComponentsTest {};

TEST_F(ComponentsFactory, TheBaseLibraryMakesEveryKindOfPack) {
  tPackRef pack;
  // The one reference receives each new pack in turn. The plain pack has no bytes at all, while
  // the record and list packs start with their type word, low byte first, and a count of 0.
  ASSERT_EQ(kcomSuccess, createPackInstance(&pack));
  EXPECT_EQ("", bytesOf(pack));
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
  EXPECT_EQ(std::string("ocer\0\0\0\0", 8), bytesOf(pack));
  ASSERT_EQ(kcomSuccess, createListPackInstance(&pack));
  EXPECT_EQ(std::string("tsil\0\0\0\0", 8), bytesOf(pack));
  // The data passed by pointer is what follows the type word, here only the four-byte count. The
  // type comes as its own argument, and the result equals the empty list made above.
  const u32 count = 0;
  ASSERT_EQ(kcomSuccess,
            createPackInstanceByPointer(kList, reinterpret_cast<const unsigned char*>(&count), sizeof count, &pack));
  EXPECT_EQ(std::string("tsil\0\0\0\0", 8), bytesOf(pack));

  // A negative size is refused before anything is read.
  EXPECT_EQ(kcomFailure, createPackInstanceByPointer(kList, nullptr, -8, &pack));
  EXPECT_EQ(nullptr, static_cast<IPack*>(pack));
  const tTakenError error = takeErrorDetails();
  EXPECT_EQ(10u, error.number);
  EXPECT_EQ("OrvanComponents", error.module);
}

TEST_F(ComponentsFactory, ATemplateTakesOneValuePerPart) {
  // Each entry is a key and a value type, and the {0, 0} entry ends the template. The values in
  // the call below must follow in the same order and with matching types.
  const tPackPart parts[] = {
      {"bool"_4cc, "Bool"_4cc}, {"long"_4cc, "Long"_4cc}, {"lo64"_4cc, "Lo64"_4cc}, {"dble"_4cc, "Dble"_4cc},
      {"guid"_4cc, "gUid"_4cc}, {"none"_4cc, kPackType},  {"text"_4cc, "UChr"_4cc}, {0, 0}};
  const _GUID guid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  const CXString text("after the skipped pack");
  tPackRef pack;
  // The number -2 tests the sign and 3ull << 40 a value too wide for 32 bits. The null pack takes
  // up its place among the arguments, so the text after it must still be read correctly.
  ASSERT_EQ(kcomSuccess,
            comsCreatePack(&pack, parts, 1, -2, 3ull << 40, 4.5, guid, static_cast<IPack*>(nullptr), &text));

  // The variables start with values other than the expected ones. In particular, has starts at 1,
  // so a 0 afterwards means that hasKey wrote it.
  int flag = 0, number = 0, has = 1;
  unsigned long long wide = 0;
  double real = 0;
  _GUID readGUID{};
  CXString readText;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, pack->getBool("bool"_4cc, &flag));
  EXPECT_EQ(1, flag);
  EXPECT_EQ(kcomSuccess, pack->getLong("long"_4cc, &number));
  EXPECT_EQ(-2, number);
  EXPECT_EQ(kcomSuccess, pack->getUInt64("lo64"_4cc, &wide));
  EXPECT_EQ(3ull << 40, wide);
  EXPECT_EQ(kcomSuccess, pack->getDouble("dble"_4cc, &real));
  EXPECT_EQ(4.5, real);
  EXPECT_EQ(kcomSuccess, pack->getGUID("guid"_4cc, &readGUID));
  EXPECT_EQ(guid, readGUID);
  EXPECT_EQ(kcomSuccess, pack->getString("text"_4cc, &readText));
  EXPECT_EQ("after the skipped pack", utf8Of(readText));
  EXPECT_EQ(kcomSuccess, pack->hasKey("none"_4cc, &has));
  EXPECT_EQ(0, has);
  // Seven parts are described, but the null pack adds no item, which leaves six.
  EXPECT_EQ(kcomSuccess, pack->countItems(&count));
  EXPECT_EQ(6u, count);

  // A template that holds only its end entry takes no values and gives an empty record pack,
  // unlike a null template, which is an error.
  const tPackPart none[] = {{0, 0}};
  ASSERT_EQ(kcomSuccess, comsCreatePack(&pack, none));
  EXPECT_EQ(std::string("ocer\0\0\0\0", 8), bytesOf(pack));
}

// A part of the pack type is accepted only with a null value, as in the test above; a real pack
// there gives error 4, as does a type that is not known. A null text or a null template gives
// error 10.
TEST_F(ComponentsFactory, AnUnusableTemplateMakesNoPack) {
  const tPackPart nested[] = {{"long"_4cc, "Long"_4cc}, {"pack"_4cc, kPackType}, {0, 0}};
  const tPackPart unknown[] = {{"fix "_4cc, "Fix "_4cc}, {0, 0}};
  const tPackPart text[] = {{"text"_4cc, "UChr"_4cc}, {0, 0}};
  const tPackRef given = newPack();
  // Each case wraps its call in a function that takes only the out-parameter, so calls with
  // different values fit in one table. The functions capture the local templates by reference and
  // run while those still exist.
  const struct {
    const char* name;
    std::function<tResultCode(IPack**)> make;
    unsigned error;
  } cases[] = {
      {"a nested pack", [&](IPack** out) { return comsCreatePack(out, nested, 1, static_cast<IPack*>(given)); }, 4},
      {"an unknown type", [&](IPack** out) { return comsCreatePack(out, unknown, 1); }, 4},
      {"a null text", [&](IPack** out) { return comsCreatePack(out, text, static_cast<CXString*>(nullptr)); }, 10},
      {"no template", [&](IPack** out) { return comsCreatePack(out, nullptr); }, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy of a valid pointer without a reference of its own. The failing call has to overwrite
    // it with null, while given goes on owning the pack.
    IPack* pack = given;
    EXPECT_EQ(kcomFailure, c.make(&pack));
    EXPECT_EQ(nullptr, pack);
    const tTakenError error = takeErrorDetails();
    EXPECT_EQ(c.error, error.number);
    EXPECT_EQ("OrvanComponents", error.module);
  }
}

// One creation function serves both kinds of query, so the caller finds out which it got by asking
// for IComplexQuery. Comparing the dumped items shows that the contents came through as well.
TEST_F(ComponentsFactory, AQueryPackMakesAQueryOfItsKind) {
  CInterfacePtr<IQuery> simple, other, loaded;
  ASSERT_EQ(kcomSuccess, createQueryInstance(&simple));
  ASSERT_EQ(kcomSuccess, simple->setTable(CXString("AssetRecords")));
  ASSERT_EQ(kcomSuccess, simple->appendCondition(kQueryAnd, 1, nullptr, kQueryFindEqual, CXString("v")));
  ASSERT_EQ(kcomSuccess, createQueryInstance(&other));
  CInterfacePtr<IComplexQuery> complex, loadedParts;
  ASSERT_EQ(kcomSuccess, createComplexQueryInstance(&complex));
  ASSERT_EQ(kcomSuccess, complex->appendQuery(simple));
  ASSERT_EQ(kcomSuccess, complex->appendQuery(other));

  const tPackRef simplePack = packOf(simple);
  ASSERT_EQ(kcomSuccess, createQueryInstanceFromPack(simplePack, &loaded));
  // The refusal shows that a simple query's pack is not wrapped in a complex query with one part.
  EXPECT_EQ(kcomNoInterface, loaded->QueryInterface(IID_IComplexQuery, reinterpret_cast<void**>(&loadedParts)));
  EXPECT_EQ(packdump::dumpItems(simplePack), packdump::dumpItems(packOf(loaded)));

  // The simple query's failed attempt leaves no error behind.
  const tPackRef complexPack = packOf(complex);
  ASSERT_EQ(kcomSuccess, createQueryInstanceFromPack(complexPack, &loaded));
  EXPECT_EQ(0u, takeErrorDetails().number);
  ASSERT_EQ(kcomSuccess, loaded->QueryInterface(IID_IComplexQuery, reinterpret_cast<void**>(&loadedParts)));
  EXPECT_EQ(packdump::dumpItems(complexPack), packdump::dumpItems(packOf(loaded)));

  // A pack of neither kind fails with the complex query's error.
  tPackRef neither;
  ASSERT_EQ(kcomSuccess, createListPackInstance(&neither));
  const u32 number = 5;
  ASSERT_EQ(kcomSuccess, neither->appendPtr("Long"_4cc, reinterpret_cast<const unsigned char*>(&number), 4));
  // The reference still holds the query loaded before, so the null check below shows that a failed
  // call clears it.
  EXPECT_EQ(kcomFailure, createQueryInstanceFromPack(neither, &loaded));
  EXPECT_EQ(nullptr, static_cast<IQuery*>(loaded));
  EXPECT_EQ(1003u, takeErrorDetails().number);
  // A null pack is refused as a bad argument with error 10, unlike the 1003 of a pack that is
  // there but holds no query.
  EXPECT_EQ(kcomFailure, createQueryInstanceFromPack(nullptr, &loaded));
  EXPECT_EQ(10u, takeErrorDetails().number);
}

// Makes one object with `make` and checks that it arrives with exactly one
// reference: the caller's release destroys it.
template <class Interface, class Make>
void expectOneReference(const char* name, Make make) {
  SCOPED_TRACE(name);
  Interface* object = nullptr;
  // An ASSERT that fails here leaves only this helper. The calling test goes on with its next
  // creation function.
  ASSERT_EQ(kcomSuccess, make(&object));
  ASSERT_NE(nullptr, object);
  // AddRef returns the new count, so 2 means that the object arrived with one reference. Had the
  // factory kept another, this would be 3 and the last Release would not reach 0.
  EXPECT_EQ(2u, object->AddRef());
  EXPECT_EQ(1u, object->Release());
  EXPECT_EQ(0u, object->Release());
}

// Calls `make` with an out-parameter that holds a stale pointer, which a
// failure must clear.
template <class Interface, class Make>
void expectNothingHandedOut(const char* name, Make make) {
  SCOPED_TRACE(name);
  // The address of the variable itself serves as the stale value: it is not null and points to no
  // object, so it must only be compared and never called through.
  Interface* object = reinterpret_cast<Interface*>(&object);
  EXPECT_NE(kcomSuccess, make(&object));
  EXPECT_EQ(nullptr, object);
  // Takes the error of the expected failure, so the next case starts without it.
  takeErrorDetails();
}

TEST_F(ComponentsFactory, EveryOperationHandsOutOneReferenceAndNothingOnFailure) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string file = folder.root() + "/data";
  { std::ofstream(file) << "data"; }
  // The stream in the braces above is closed by now, so the file has its content before a creation
  // function opens it.
  osFileSpec path(file.c_str());
  osFileSpec missing((folder.root() + "/missing").c_str());
  const tPackPart none[] = {{0, 0}};
  const tPackPart unknown[] = {{"fix "_4cc, "Fix "_4cc}, {0, 0}};
  int ids[] = {3, 1, 2};
  CInterfacePtr<IDataStream> base;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&base));
  CInterfacePtr<IQuery> query;
  ASSERT_EQ(kcomSuccess, createQueryInstance(&query));
  ASSERT_EQ(kcomSuccess, query->setTable(CXString("AssetRecords")));
  // Packed once here, so the creation from a pack below has valid input that does not depend on
  // the other cases.
  const tPackRef queryPack = packOf(query);
  // JPEG data of a small pixmap.
  CInterfacePtr<IPixmap> picture;
  ASSERT_EQ(kcomSuccess, createMemoryPixmapInstance(&picture));
  CInterfacePtr<IPixmapOperations> operations;
  ASSERT_EQ(kcomSuccess, picture->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)));
  ASSERT_EQ(kcomSuccess, operations->setInfo(24, 8, 8));
  CInterfacePtr<IDataStream> jpegStream;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&jpegStream));
  ASSERT_EQ(kcomSuccess, operations->compressToJPEG(0.5, jpegStream));
  std::string jpeg(sizeOf(jpegStream), '\0');
  // Sets the stream back to its start, so the read fills the string from the first byte of the
  // JPEG data.
  ASSERT_EQ(kcomSuccess, jpegStream->setPos(0));
  ASSERT_EQ(kcomSuccess, jpegStream->read(jpeg.data(), jpeg.size()));
  const u32 count = 0;
  const auto* listData = reinterpret_cast<const unsigned char*>(&count);

  // Each lambda binds the other arguments and leaves only the out-parameter, which lets one helper
  // check functions with different signatures. The interface is named explicitly because it cannot
  // be deduced from the lambda.
  expectOneReference<IPack>("createPackInstanceByPointer",
                            [&](IPack** out) { return createPackInstanceByPointer(kList, listData, 4, out); });
  expectOneReference<IPack>("createRecPackInstance", [](IPack** out) { return createRecPackInstance(out); });
  expectOneReference<IPack>("comsCreatePack", [&](IPack** out) { return comsCreatePack(out, none); });
  expectOneReference<IPack>("createListPackInstance", [](IPack** out) { return createListPackInstance(out); });
  expectOneReference<IPack>("createPackInstance", [](IPack** out) { return createPackInstance(out); });
  expectOneReference<IRecord>("createRecordInstance", [](IRecord** out) { return createRecordInstance(out); });
  expectOneReference<IFileRef>("createFileRefInstance", [](IFileRef** out) { return createFileRefInstance(out); });
  expectOneReference<IIDList>("createMemIDListInstance", [](IIDList** out) { return createMemIDListInstance(out); });
  expectOneReference<IIDList>("createMemIDListInstanceFromIDs",
                              [&](IIDList** out) { return createMemIDListInstanceFromIDs(ids, 3, out); });
  expectOneReference<IUnsortedIDList>("createUnsortedMemIDListInstance",
                                      [](IUnsortedIDList** out) { return createUnsortedMemIDListInstance(out); });
  expectOneReference<IDataStream>("createMemoryStreamInstance",
                                  [](IDataStream** out) { return createMemoryStreamInstance(out); });
  expectOneReference<IQuery>("createQueryInstance", [](IQuery** out) { return createQueryInstance(out); });
  expectOneReference<IComplexQuery>("createComplexQueryInstance",
                                    [](IComplexQuery** out) { return createComplexQueryInstance(out); });
  expectOneReference<IQuery>("createQueryInstanceFromPack",
                             [&](IQuery** out) { return createQueryInstanceFromPack(queryPack, out); });
  expectOneReference<IDataStream>("createFileStreamInstance",
                                  [&](IDataStream** out) { return createFileStreamInstance(&path, 7, 0, out); });
  expectOneReference<IDataStream>("createSubStreamInstance",
                                  [&](IDataStream** out) { return createSubStreamInstance(base, 0, 0, out); });
  expectOneReference<IPixmap>("createMemoryPixmapInstance",
                              [](IPixmap** out) { return createMemoryPixmapInstance(out); });
  // The pack comes from the same small pixmap as the JPEG data, so both ways of creating a pixmap
  // from stored data get valid input.
  tPackRef thumbnail;
  ASSERT_EQ(kcomSuccess, operations->compressToPack(&thumbnail));
  expectOneReference<IPixmap>("createMemoryPixmapFromPackInstance", [&](IPixmap** out) {
    return createMemoryPixmapFromPackInstance(thumbnail, 0, 0, 1, out);
  });
  expectOneReference<IPixmap>("createMemoryPixmapInstanceFromJPEG", [&](IPixmap** out) {
    return createMemoryPixmapInstanceFromJPEG(jpeg.data(), unsigned(jpeg.size()), 0, 0, out);
  });

  // The same type and data succeeded above with size 4, so only the negative size can be the cause
  // of this failure.
  expectNothingHandedOut<IPack>("a negative size",
                                [&](IPack** out) { return createPackInstanceByPointer(kList, listData, -4, out); });
  expectNothingHandedOut<IPack>("an unknown template type", [&](IPack** out) { return comsCreatePack(out, unknown); });
  expectNothingHandedOut<IQuery>("no query pack",
                                 [](IQuery** out) { return createQueryInstanceFromPack(nullptr, out); });
  expectNothingHandedOut<IDataStream>("a missing file",
                                      [&](IDataStream** out) { return createFileStreamInstance(&missing, 0, 0, out); });
  expectNothingHandedOut<IDataStream>("no base stream",
                                      [](IDataStream** out) { return createSubStreamInstance(nullptr, 0, 0, out); });
  const tPackRef empty = newPack();
  expectNothingHandedOut<IPixmap>("a pack without a thumbnail", [&](IPixmap** out) {
    return createMemoryPixmapFromPackInstance(empty, 0, 0, 0, out);
  });
  // Only the first 20 bytes are passed. The whole data was accepted above, so this checks that a
  // picture cut short hands out no half-made pixmap.
  expectNothingHandedOut<IPixmap>("damaged JPEG data", [&](IPixmap** out) {
    return createMemoryPixmapInstanceFromJPEG(jpeg.data(), 20, 0, 0, out);
  });
}

}  // namespace
