// Errors and collected errors in pack form (uerErrors.h) with the real pack
// object: the keys and item types of the error packs, and the round trips.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "ErrorFields.h"
#include "FourCharCode.h"
#include "IOrvanErrorInfo.h"
#include "OrvanComponentsTestSupport.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

// Builds errors with eight fields set, turns them into packs with the uer functions and reads them
// back, comparing both ends through fieldsOf. One test takes a single error and also looks at the
// items inside its pack. The other puts two labelled errors into an error list and checks the
// order, labels and fields that come back. Both rely on the base fixture, which registers the
// module that supplies the pack class before a test body runs.
typedef CInterfacePtr<IOrvanErrorInfo> tErrorRef;
typedef CInterfacePtr<IOrvanErrorList> tListRef;

// Only the number varies between calls, so two errors made here differ in that field alone, and a
// mix-up of entries shows up in fieldsOf.
tErrorRef fullError(unsigned number) {
  tErrorRef error = newError();
  error->setNumber(number);
  error->setNativeNumber(2);
  error->setMessage(CXString("Cannot open %s"));
  error->setMessageParam(CXString("the/file"));
  error->setNativeMessage(CXString("No such file"));
  error->setModuleName(CXString("OrvanComponents"));
  error->setFileName(CXString("Place.cpp"));
  error->setLineNumber(42);
  return error;
}

class ErrorPacks : public OrvanComponentsTest {};

TEST_F(ErrorPacks, AnErrorTravelsUnderItsKeys) {
  const tErrorRef error = fullError(2008);
  tPackRef pack;
  ASSERT_EQ(1, uerCreatePackFromError(error, &pack));

  const struct {
    u32 key;
    u32 type;
  } items[] = {{"erNu"_4cc, "Long"_4cc}, {"erNa"_4cc, "Long"_4cc}, {"erMs"_4cc, "UChr"_4cc}, {"erMP"_4cc, "UChr"_4cc},
               {"erMN"_4cc, "UChr"_4cc}, {"erMO"_4cc, "UChr"_4cc}, {"erFN"_4cc, "UChr"_4cc}, {"erL#"_4cc, "Long"_4cc}};
  unsigned count = 0;
  pack->countItems(&count);
  // The loop below asks only for known keys; this count is what catches an extra item.
  EXPECT_EQ(8u, count);
  for (const auto& item : items) {
    unsigned type = 0, size = 0;
    EXPECT_EQ(kcomSuccess, pack->getItemInfo(item.key, &type, &size));
    EXPECT_EQ(item.type, type);
  }

  tErrorRef back;
  ASSERT_EQ(1, uerCreateErrorFromPack(pack, &back));
  EXPECT_EQ(fieldsOf(error), fieldsOf(back));
}

TEST_F(ErrorPacks, CollectedErrorsTravelWithTheirLabels) {
  tListRef list;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_COrvanErrorList, IID_IOrvanErrorList,
                                                             reinterpret_cast<void**>(&list)));
  const tErrorRef first = fullError(2008), second = fullError(1003);
  // The label pointer comes from a temporary CXString, which lives until the end of this
  // statement, so it must not be kept for later use.
  list->add(const_cast<unsigned short*>(CXString("first").getUCharPtrReadOnlyTerminated()), first);
  // An empty label is still an entry: the counts of 2 below hold only if it is neither skipped nor
  // merged with the first.
  list->add(const_cast<unsigned short*>(CXString("").getUCharPtrReadOnlyTerminated()), second);

  tPackRef pack;
  ASSERT_EQ(1, uerCreatePackFromCollectedErrors(list, &pack));
  unsigned type = 0, count = 0;
  pack->getType(&type);
  pack->countItems(&count);
  EXPECT_EQ("list"_4cc, type);
  EXPECT_EQ(2u, count);
  tPackRef item;
  CXString label;
  ASSERT_EQ(kcomSuccess, pack->getIndPack(0, &item));
  EXPECT_EQ(kcomSuccess, item->getString("erLn"_4cc, &label));
  EXPECT_EQ("first", utf8Of(label));

  tListRef back;
  ASSERT_EQ(1, uerCreateCollectedErrorsFromPack(pack, &back));
  ASSERT_EQ(kcomSuccess, back->countErrors(&count));
  ASSERT_EQ(2u, count);
  const IOrvanErrorInfo* const originals[] = {first, second};
  const char* const labels[] = {"first", ""};
  for (unsigned index = 0; index < 2; ++index) {
    unsigned short* readLabel = nullptr;
    tErrorRef error;
    ASSERT_EQ(kcomSuccess, back->getIndError(index, &readLabel, &error));
    EXPECT_EQ(labels[index], utf8Of(CXString(readLabel)));
    EXPECT_EQ(fieldsOf(const_cast<IOrvanErrorInfo*>(originals[index])), fieldsOf(error));
    // The label buffer belongs to the caller, so it is disposed of in each turn, after the
    // comparison that reads it.
    uStringDispose(readLabel);
  }
}

}  // namespace
