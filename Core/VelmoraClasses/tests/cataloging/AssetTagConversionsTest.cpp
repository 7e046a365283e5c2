// The value conversions of the cataloger asset tag (CCatalogerAssetTag.h)
// into the fields of a real local catalog's item (AssetTagTestSupport.h),
// one table of value kinds and target types, and the display texts that
// converters read. Each case runs in a child process.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CCatalogerAssetTag.h"
#include "CItem.h"
#include "CStringEnumFieldValue.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "TestErrors.h"
#include "cataloging/AssetTagTestSupport.h"
#include "cataloging/AssetTagValue.h"
#include "cataloging/CategoryTexts.h"

namespace {

typedef CCatalogerAssetTag Tag;

// What a case reads back: the item's text of the field, its boolean or
// integer value, or "<none>".
std::string valueIn(CItem* item, const _GUID& field, unsigned type) {
  int has = 0;
  EXPECT_EQ(1, item->hasValue(field, &has)) << takeError();
  if (!has) return "<none>";
  if (type == 1) {
    int value = -1;
    EXPECT_EQ(1, item->getBooleanValue(field, &value)) << takeError();
    return value ? "yes" : "no";
  }
  if (type == 2) {
    int value = 0;
    EXPECT_EQ(1, item->getInt32Value(field, &value)) << takeError();
    return std::to_string(value);
  }
  if (type == 9) {
    long long value = 0;
    EXPECT_EQ(1, item->getInt64Value(field, &value)) << takeError();
    return std::to_string(value);
  }
  if (type == 7) {
    CInterfacePtr<CStringEnumFieldValue> value;
    CStdSet<int> ids;
    EXPECT_EQ(1, item->getStringEnumValue(field, &value)) << takeError();
    EXPECT_EQ(1, value->getIDs(&ids));
    std::string text;
    CStdSet<int>::CIterator it;
    ids.iterator(&it);
    for (int id = 0; it.next(&id);) text += (text.empty() ? "" : " ") + std::to_string(id);
    return text;
  }
  return textIn(item, field);
}

CStdSet<int> setOf(std::vector<int> ids) {
  CStdSet<int> set;
  for (int id : ids) set.add(id);
  return set;
}

struct tConversion {
  const char* name;
  std::function<int(CItem*, const _GUID&)> write;
  _GUID target;
  unsigned targetType;
  unsigned error;  // 0: stored
  const char* expected;
};

tConversion text(const char* value, const _GUID& target, unsigned type, unsigned error, const char* expected) {
  return {value,
          [value](CItem* item, const _GUID& field) {
            return Tag::setItemInfoFromStringValue(item, field, CXString(value), false);
          },
          target,
          type,
          error,
          expected};
}

tConversion real(double value, const _GUID& target, unsigned type, unsigned error, const char* expected) {
  return {
      "real", [value](CItem* item, const _GUID& field) { return Tag::setItemInfoFromRealValue(item, field, value); },
      target, type,
      error,  expected};
}

}  // namespace

TEST(AssetTagConversions, EachValueKindBecomesTheTargetsTypeOrIsRefused) {
  TestFieldSupport source(moduleAFields());
  const std::vector<tConversion> cases = {
      text("", kFlag, 1, 0, "no"),
      text("0", kFlag, 1, 0, "no"),
      text("FALSE", kFlag, 1, 0, "no"),
      text("Falsch", kFlag, 1, 0, "no"),
      text("1", kFlag, 1, 0, "yes"),
      text("x", kFlag, 1, 0, "yes"),
      text("12abc", kCount, 2, 0, "12"),
      text("abc", kCount, 2, 0, "0"),
      text("12a345", kBig, 9, 0, "12345"),
      text("no date at all", kWhen, 4, 8010, "<none>"),
      text("Purple", g_fidColorMode, 7, 8010, "<none>"),
      text("Color", g_fidColorMode, 7, 0, "2"),
      text("bytes", g_fidAssetReference, 5, 8001, "<none>"),
      text("pixels", g_fidThumbnail, 6, 8001, "<none>"),
      {"boolean 5", [](CItem* item, const _GUID& f) { return Tag::setItemInfoFromBooleanValue(item, f, 5); }, kCount, 2,
       0, "5"},
      {"boolean text", [](CItem* item, const _GUID& f) { return Tag::setItemInfoFromBooleanValue(item, f, 1); },
       kShared, 0, 0, "true"},
      {"negative integer", [](CItem* item, const _GUID& f) { return Tag::setItemInfoFromIntegerValue(item, f, -42); },
       kShared, 0, 0, "-42"},
      {"integer's low bits",
       [](CItem* item, const _GUID& f) { return Tag::setItemInfoFromIntegerValue(item, f, (1LL << 33) + 7); }, kCount,
       2, 0, "7"},
      real(2.5, kShared, 0, 0, "2.5000"),
      real(-2.7, kCount, 2, 0, "-2"),
      real(-2.7, kBig, 9, 0, "-2"),
      real(std::numeric_limits<double>::quiet_NaN(), kCount, 2, 8001, "<none>"),
      real(3e9, kCount, 2, 8001, "<none>"),
      real(1e19, kBig, 9, 8001, "<none>"),
      real(0.5, kFlag, 1, 0, "yes"),
      {"integer set as text",
       [](CItem* item, const _GUID& f) {
         return Tag::setItemInfoFromIntArrayValue(item, f, setOf({7, 3}));
       },
       kShared, 0, 0, "3,7"},
      {"integer set as integer",
       [](CItem* item, const _GUID& f) {
         return Tag::setItemInfoFromIntArrayValue(item, f, setOf({7, 3}));
       },
       kCount, 2, 0, "3"},
      {"empty set", [](CItem* item, const _GUID& f) { return Tag::setItemInfoFromIntArrayValue(item, f, setOf({})); },
       kCount, 2, 0, "<none>"},
      {"integer set as values",
       [](CItem* item, const _GUID& f) {
         return Tag::setItemInfoFromIntArrayValue(item, f, setOf({2, 0}));
       },
       kColours, 7, 0, "0 2"},
      {"date as picture",
       [](CItem* item, const _GUID& f) { return Tag::setItemInfoFromDateValue(item, f, 1000000000u); }, g_fidThumbnail,
       6, 8001, "<none>"},
      {"named value as text",
       [&source](CItem* item, const _GUID& f) {
         return Tag::setItemInfoFromEnumValue(item, f, 2, g_fidColorMode, &source);
       },
       kShared, 0, 0, "Color"},
      {"unnamed value as text",
       [&source](CItem* item, const _GUID& f) {
         return Tag::setItemInfoFromEnumValue(item, f, 1, g_fidColorMode, &source);
       },
       kShared, 0, 0, "<none>"},
      {"value as value",
       [&source](CItem* item, const _GUID& f) {
         return Tag::setItemInfoFromEnumValue(item, f, 1, g_fidColorMode, &source);
       },
       g_fidColorMode, 7, 0, "1"},
      {"value as integer",
       [&source](CItem* item, const _GUID& f) {
         return Tag::setItemInfoFromEnumValue(item, f, 1, g_fidColorMode, &source);
       },
       kCount, 2, 8001, "<none>"},
  };
  inChildProcess([&] {
    TagScope scope;
    ASSERT_TRUE(scope.collection);
    for (const tConversion& c : cases) {
      SCOPED_TRACE(c.name);
      CInterfacePtr<CItem> item = unsavedItem(scope.collection);
      uerResetError();
      EXPECT_EQ(c.error ? 0 : 1, c.write(item, c.target));
      EXPECT_EQ(c.error, takeError());
      EXPECT_EQ(c.expected, valueIn(item, c.target, c.targetType));
    }

    // An append field takes the text after a carriage return, or alone.
    CInterfacePtr<CItem> item = unsavedItem(scope.collection);
    EXPECT_EQ(1, Tag::setItemInfoFromStringValue(item, kNotes, CXString("one"), true)) << takeError();
    EXPECT_EQ(1, Tag::setItemInfoFromStringValue(item, kNotes, CXString("two"), true)) << takeError();
    EXPECT_EQ("one\rtwo", textIn(item, kNotes));
    unsigned type = 0;
    EXPECT_EQ(0, Tag::getFieldType(nullptr, kNotes, &type));
    EXPECT_EQ(8000u, takeError());
  });
}

// What a converter reads as the display text of each field type.
TEST(AssetTagConversions, DisplayTextsFollowTheFieldsTypeAndInterpretation) {
  inChildProcess([] {
    TagScope scope;
    ASSERT_TRUE(scope.item);
    CItem* const item = scope.item;
    ASSERT_EQ(1, item->setRealValue(g_fidHorizontalResolution, 300.0)) << takeError();
    ASSERT_EQ(1, item->setRealValue(kAmount, 2.6)) << takeError();
    ASSERT_EQ(1, item->setBooleanValue(kFlag, 1)) << takeError();
    ASSERT_EQ(1, item->setInt32Value(kCount, 42)) << takeError();
    ASSERT_EQ(1, item->setInt32Value(g_fidAssetDataSize, 2048)) << takeError();
    ASSERT_EQ(1, item->setStringValue(kShared, CXString("as it is"))) << takeError();
    ASSERT_EQ(1, item->setInt64Value(kBig, -5)) << takeError();
    ASSERT_EQ(1, item->setRealValue(g_fidWidth, 2.0)) << takeError();
    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagReadOnly);
    ASSERT_TRUE(tag);
    CInterfacePtr<IAssetInformation4> tag4;
    ASSERT_EQ(kcomSuccess, tag->QueryInterface(IID_IAssetInformation4, reinterpret_cast<void**>(&tag4)));
    const auto display = [&](const _GUID& field) {
      CXString text;
      return tag4->getFieldDisplayValue(field, &text) == kcomSuccess ? text.getUTF8String() : "<failed>";
    };
    EXPECT_EQ("300 dpi", display(g_fidHorizontalResolution));
    EXPECT_EQ("3", display(kAmount));
    EXPECT_EQ("true", display(kFlag));
    EXPECT_EQ("42", display(kCount));
    EXPECT_EQ("-5", display(kBig));
    EXPECT_EQ("as it is", display(kShared));
    // Sizes and lengths come with their units.
    for (const _GUID* withUnit : {&g_fidAssetDataSize, &g_fidWidth}) {
      const std::string text = display(*withUnit);
      EXPECT_NE(std::string::npos, text.find_first_not_of("0123456789.,")) << text;
      EXPECT_NE("<failed>", text);
    }
    EXPECT_EQ("<failed>", display(kNotes));
    uerResetError();

    CInterfacePtr<IAssetInformation> withoutItem = scope.tag(kCatalogerAssetTagReadOnly, false);
    ASSERT_EQ(kcomSuccess, withoutItem->QueryInterface(IID_IAssetInformation4, reinterpret_cast<void**>(&tag4)));
    EXPECT_EQ("<failed>", display(kShared));
    EXPECT_EQ(8000u, takeError());
  });
}

// The texts that values written towards the categories field become.
TEST(AssetTagConversions, CategoryTextsReadNumbersAsTheSourceFieldInterpretsThem) {
  const _GUID label = tagTestField(40), rating = tagTestField(41), colour = tagTestField(42),
              resolution = tagTestField(43), size = tagTestField(44), plain = tagTestField(45);
  TestFieldSupport source({{label, 7, 8, {{1, "16711680"}, {2, "-1"}}},
                           {rating, 7, 9, {{3, "3"}, {4, "0"}}},
                           {colour, 7, 0, {{2, "Color"}}},
                           {resolution, 3, 2, {}},
                           {size, 9, 4, {}},
                           {plain, 0, 0, {}}});
  const auto of = [](tAssetTagValue::tKind kind, long long integer, double realValue = 0.0) {
    tAssetTagValue value(kind);
    value.integer = integer;
    value.real = realValue;
    return value;
  };
  const struct {
    const char* name;
    _GUID field;
    tAssetTagValue value;
    const char* expected;  // null: no text, nothing assigned
  } cases[] = {
      {"label", label, of(tAssetTagValue::kEnum, 1), "#FF0000"},
      {"label of a negative number", label, of(tAssetTagValue::kEnum, 2), "#FFFFFF"},
      {"rating", rating, of(tAssetTagValue::kEnum, 3), "***"},
      {"rating of none", rating, of(tAssetTagValue::kEnum, 4), ""},
      {"named value", colour, of(tAssetTagValue::kEnum, 2), "Color"},
      {"unnamed value", colour, of(tAssetTagValue::kEnum, 5), nullptr},
      {"boolean", plain, of(tAssetTagValue::kBoolean, 1), "true"},
      {"real", plain, of(tAssetTagValue::kReal, 0, 2.5), "2.5000"},
      {"resolution", resolution, of(tAssetTagValue::kReal, 0, 300.0), "300 dpi"},
      {"64-bit digits", plain, of(tAssetTagValue::kInt64, -123), "-123"},
  };
  inChildProcess([&] {
    TagScope scope;
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, scope.catalog->getVelmoraSession(&session));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      CXString text;
      int hasText = -1;
      EXPECT_EQ(1, categoryTextOf(session, scope.item, &source, c.field, c.value, &hasText, &text)) << takeError();
      EXPECT_EQ(c.expected != nullptr, hasText == 1);
      if (c.expected) {
        EXPECT_EQ(c.expected, text.getUTF8String());
      }
    }
    CXString text;
    int hasText = 0;
    EXPECT_EQ(1, categoryTextOf(session, scope.item, &source, size, of(tAssetTagValue::kInt64, 2048), &hasText, &text));
    EXPECT_NE("2048", text.getUTF8String());
    EXPECT_FALSE(text.isEmpty());
  });
}
