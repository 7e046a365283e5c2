// The asset information holder (CAssetInformation.h) over the base
// library's in-memory field values: what an empty holder does, that every
// operation reaches the wrapped interface or its extensions, and identity.

#include "CAssetInformation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "PtrReference.h"
#include "TestStrings.h"
#include "uerErrors.h"

namespace {

// The in-memory field values with the two optional extensions: the plain
// operations go to CMemoryAssetInformation, the extensions keep their own
// values. canGetFieldValue answers whether a 32-bit value is set.
class ExtendedAssetInformation final : public IAssetInformation, public IAssetInformation2, public IAssetInformation4 {
 public:
  // The new object starts with one reference, which belongs to its creator, and it shares
  // ownership of the plain object for as long as it lives.
  explicit ExtendedAssetInformation(IAssetInformation* plain) : m_plain(plain) {}

  // Each base interface has its own address inside the object, so the cast has to pick the right
  // one before the pointer becomes a void pointer. IID_IUnknown is answered with the
  // IAssetInformation base, which keeps the identity pointer the same for each such query.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IAssetInformation || iid == IID_IUnknown) {
      *out = static_cast<IAssetInformation*>(this);
    } else if (iid == IID_IAssetInformation2) {
      *out = static_cast<IAssetInformation2*>(this);
    } else if (iid == IID_IAssetInformation4) {
      *out = static_cast<IAssetInformation4*>(this);
    } else {
      *out = nullptr;
      return kcomNoInterface;
    }
    // Reached only when an interface was found; the caller must release this reference. The count
    // is shared by the three interfaces, so a reference taken through one may be released through
    // another.
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override {
    // The new count is copied to a local because the member is gone once the object has deleted
    // itself.
    const u32 left = --m_references;
    if (!left) delete this;
    return left;
  }

  // The plain operations hand their arguments on unchanged and return the wrapped object's result
  // code as it is. A refusal of the in-memory object therefore reaches the holder as a refusal.
  tResultCode canSetFieldValue(_GUID f, int* v) override { return m_plain->canSetFieldValue(f, v); }
  tResultCode isFieldValueSet(_GUID f, int* v) override { return m_plain->isFieldValueSet(f, v); }
  tResultCode clearField(_GUID f) override { return m_plain->clearField(f); }
  tResultCode setFieldBooleanValue(_GUID f, int v) override { return m_plain->setFieldBooleanValue(f, v); }
  tResultCode setFieldIntegerValue(_GUID f, int v) override { return m_plain->setFieldIntegerValue(f, v); }
  tResultCode setFieldEnumValue(_GUID f, int v) override { return m_plain->setFieldEnumValue(f, v); }
  tResultCode setFieldRealValue(_GUID f, double v) override { return m_plain->setFieldRealValue(f, v); }
  tResultCode setFieldDateValue(_GUID f, unsigned v) override { return m_plain->setFieldDateValue(f, v); }
  tResultCode setFieldStringValue(_GUID f, unsigned short* v) override { return m_plain->setFieldStringValue(f, v); }
  tResultCode setFieldBinaryValue(_GUID f, void* d, int s) override { return m_plain->setFieldBinaryValue(f, d, s); }
  tResultCode setFieldPixmapValue(_GUID f, IPixmap* p) override { return m_plain->setFieldPixmapValue(f, p); }
  tResultCode getFieldBooleanValue(_GUID f, int* v) override { return m_plain->getFieldBooleanValue(f, v); }
  tResultCode getFieldIntegerValue(_GUID f, int* v) override { return m_plain->getFieldIntegerValue(f, v); }
  tResultCode getFieldEnumValue(_GUID f, int* v) override { return m_plain->getFieldEnumValue(f, v); }
  tResultCode getFieldRealValue(_GUID f, double* v) override { return m_plain->getFieldRealValue(f, v); }
  tResultCode getFieldDateValue(_GUID f, unsigned* v) override { return m_plain->getFieldDateValue(f, v); }
  tResultCode getFieldStringValue(_GUID f, unsigned short** v) override { return m_plain->getFieldStringValue(f, v); }
  tResultCode getFieldBinaryValueSize(_GUID f, int* s) override { return m_plain->getFieldBinaryValueSize(f, s); }
  tResultCode getFieldBinaryValue(_GUID f, void* d, int s, int* w) override {
    return m_plain->getFieldBinaryValue(f, d, s, w);
  }
  tResultCode getFieldPixmapValue(_GUID f, IPixmap** p) override { return m_plain->getFieldPixmapValue(f, p); }

  // Deliberately a different answer from canSetFieldValue: an unset but writable field gives 1
  // there and 0 here, so a test can tell which interface the holder called.
  tResultCode canGetFieldValue(_GUID f, int* can) override { return m_plain->isFieldValueSet(f, can); }

  // On input the count is the room in the caller's array, on output the number of stored values.
  // With three values stored and room for two, two are copied and the count becomes 3. A field
  // without an array fails and leaves both outputs alone.
  tResultCode getFieldIntArrayValue(_GUID f, int* values, unsigned* count) override {
    const auto found = m_arrays.find(f);
    if (found == m_arrays.end()) return kcomFailure;
    // A null array asks for the count only, and the incoming count is then not read.
    if (values)
      for (unsigned i = 0; i < *count && i < found->second.size(); ++i) values[i] = found->second[i];
    *count = unsigned(found->second.size());
    return kcomSuccess;
  }
  tResultCode setFieldIntArrayValue(_GUID f, int* values, unsigned count) override {
    // Replaces an earlier array as a whole. A count of 0 still leaves an entry, so a later read
    // succeeds with a count of 0 instead of failing.
    m_arrays[f].assign(values, values + count);
    return kcomSuccess;
  }
  tResultCode getFieldInt64Value(_GUID f, long long* value) override {
    const auto found = m_longs.find(f);
    // A field that was never given a 64-bit value fails before the output is written.
    if (found == m_longs.end()) return kcomFailure;
    *value = found->second;
    return kcomSuccess;
  }
  tResultCode setFieldInt64Value(_GUID f, long long value) override {
    m_longs[f] = value;
    return kcomSuccess;
  }
  // Refused without touching the text.
  tResultCode getFieldDisplayValue(_GUID, CXString*) override { return kcomNotImplemented; }

 private:
  // Private, so that the object can only be created with new and ends through Release; an instance
  // on the stack would not compile.
  ~ExtendedAssetInformation() = default;

  // The map needs a strict order for its keys. Comparing the 16 bytes gives one that is
  // consistent, though it has no meaning beyond lookup.
  struct tGUIDOrder {
    bool operator()(const _GUID& a, const _GUID& b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
  };

  u32 m_references = 1;
  // Holds the plain object alive; the forwarded calls use it without a null check, so it must be
  // set at construction.
  CInterfacePtr<IAssetInformation> m_plain;
  // Arrays and 64-bit values live apart from the plain object. Setting one does not make
  // isFieldValueSet or canGetFieldValue answer 1, and clearField does not remove it.
  std::map<_GUID, std::vector<int>, tGUIDOrder> m_arrays;
  std::map<_GUID, long long, tGUIDOrder> m_longs;
};

// The outputs that operations write, filled with values no operation
// produces, so that untouched outputs can be told.
struct tOutputs {
  // Flags are answered as 0 or 1, so -7 shows that nothing was written, even where an operation
  // would have written 0.
  int flag = -7;
  int number = -7;
  double real = -7.5;
  unsigned date = 7;
  CXString text{"untouched"};
  int size = -7;
  // Four characters without a terminator; they are compared as raw bytes and also serve as the
  // input of setFieldBinaryValue.
  char bytes[4] = {'u', 'n', 't', 'o'};
  // A marker address that is only compared, never dereferenced. A null pointer would not do, since
  // an operation that cleared the output could not be told from one that left it alone.
  IPixmap* pixmap = reinterpret_cast<IPixmap*>(uintptr_t(0x700));
  long long wide = -7;
  int values[2] = {-7, -7};
  // Also the room in the array above when it is passed to getFieldMultipleEnumValues, so it must
  // not exceed the array's size.
  unsigned count = 2;

  // Compares each member, the text by its content. A new output needs a term here, or a write to
  // it would go unnoticed.
  bool operator==(const tOutputs& o) const {
    return flag == o.flag && number == o.number && real == o.real && date == o.date && utf8Of(text) == utf8Of(o.text) &&
           size == o.size && std::memcmp(bytes, o.bytes, sizeof bytes) == 0 && pixmap == o.pixmap &&
           wide == o.wide && values[0] == o.values[0] && values[1] == o.values[1] && count == o.count;
  }
};

// The result is the holder's own answer, 1 for success and 0 for failure, not a result code of the
// wrapped interface.
typedef std::function<int(CAssetInformation*, tOutputs*)> tOperation;

// The name appears in failure messages and is also the key by which the extension test picks its
// operations.
struct tNamedOperation {
  const char* name;
  tOperation run;
};

// A reference, so binding it does not copy the identifier during static initialization, when its
// definition in another source file might not have run yet.
const _GUID& kWidth = g_fidWidth;

// Every field operation of the holder, on the width field.
std::vector<tNamedOperation> everyOperation() {
  // Static, so that the lambdas can use the array without capturing it and it outlives this call,
  // as the returned operations run later.
  static int values[2] = {4, 9};
  return {
      {"canSetFieldValue", [](CAssetInformation* h, tOutputs* o) { return h->canSetFieldValue(kWidth, &o->flag); }},
      {"isFieldValueSet", [](CAssetInformation* h, tOutputs* o) { return h->isFieldValueSet(kWidth, &o->flag); }},
      {"clearField", [](CAssetInformation* h, tOutputs*) { return h->clearField(kWidth); }},
      {"setFieldBooleanValue", [](CAssetInformation* h, tOutputs*) { return h->setFieldBooleanValue(kWidth, 1); }},
      {"setFieldIntegerValue", [](CAssetInformation* h, tOutputs*) { return h->setFieldIntegerValue(kWidth, 3); }},
      {"setFieldEnumValue", [](CAssetInformation* h, tOutputs*) { return h->setFieldEnumValue(kWidth, 3); }},
      {"setFieldRealValue", [](CAssetInformation* h, tOutputs*) { return h->setFieldRealValue(kWidth, 2.5); }},
      {"setFieldDateValue", [](CAssetInformation* h, tOutputs*) { return h->setFieldDateValue(kWidth, 99u); }},
      {"setFieldStringValue",
       [](CAssetInformation* h, tOutputs*) { return h->setFieldStringValue(kWidth, CXString("wide")); }},
      {"setFieldBinaryValue", [](CAssetInformation* h, tOutputs* o) { return h->setFieldBinaryValue(kWidth, o->bytes, 4); }},
      {"setFieldPixmapValue", [](CAssetInformation* h, tOutputs*) { return h->setFieldPixmapValue(kWidth, nullptr); }},
      {"getFieldBooleanValue", [](CAssetInformation* h, tOutputs* o) { return h->getFieldBooleanValue(kWidth, &o->number); }},
      {"getFieldIntegerValue", [](CAssetInformation* h, tOutputs* o) { return h->getFieldIntegerValue(kWidth, &o->number); }},
      {"getFieldEnumValue", [](CAssetInformation* h, tOutputs* o) { return h->getFieldEnumValue(kWidth, &o->number); }},
      {"getFieldRealValue", [](CAssetInformation* h, tOutputs* o) { return h->getFieldRealValue(kWidth, &o->real); }},
      {"getFieldDateValue", [](CAssetInformation* h, tOutputs* o) { return h->getFieldDateValue(kWidth, &o->date); }},
      {"getFieldStringValue", [](CAssetInformation* h, tOutputs* o) { return h->getFieldStringValue(kWidth, &o->text); }},
      {"getFieldBinaryValueSize",
       [](CAssetInformation* h, tOutputs* o) { return h->getFieldBinaryValueSize(kWidth, &o->size); }},
      {"getFieldBinaryValue",
       [](CAssetInformation* h, tOutputs* o) { return h->getFieldBinaryValue(kWidth, o->bytes, 4, &o->size); }},
      {"getFieldPixmapValue", [](CAssetInformation* h, tOutputs* o) { return h->getFieldPixmapValue(kWidth, &o->pixmap); }},
      {"canGetFieldValue", [](CAssetInformation* h, tOutputs* o) { return h->canGetFieldValue(kWidth, &o->flag); }},
      {"setFieldMultipleEnumValues",
       [](CAssetInformation* h, tOutputs*) { return h->setFieldMultipleEnumValues(kWidth, values, 2); }},
      {"getFieldMultipleEnumValues",
       [](CAssetInformation* h, tOutputs* o) { return h->getFieldMultipleEnumValues(kWidth, o->values, &o->count); }},
      {"setFieldLongValue", [](CAssetInformation* h, tOutputs*) { return h->setFieldLongValue(kWidth, 1LL << 40); }},
      {"getFieldLongValue", [](CAssetInformation* h, tOutputs* o) { return h->getFieldLongValue(kWidth, &o->wide); }},
  };
}

// Each call makes a new object that knows the width and height fields only. Tests that need two
// distinct interfaces rely on getting a different object from each call.
CInterfacePtr<IAssetInformation> memoryInformation() {
  CStdSet<_GUID> fields;
  fields.add(g_fidWidth);
  fields.add(g_fidHeight);
  CInterfacePtr<IAssetInformation> information;
  // A non-fatal check, because the fatal form of the macro cannot be used in a function that
  // returns a value.
  EXPECT_EQ(1, CMemoryAssetInformation::newObject(fields, &information));
  return information;
}

CInterfacePtr<IAssetInformation> extendedInformation() {
  CInterfacePtr<IAssetInformation> extended;
  extended = static_cast<IAssetInformation*>(new ExtendedAssetInformation(memoryInformation()));
  // The new object has one reference and the smart pointer added a second. Releasing the creator's
  // leaves the smart pointer as sole owner; without this the object would leak.
  extended->Release();
  return extended;
}

// Makes a holder and binds it to the given interface; null leaves it empty, the state that the
// first test examines.
PtrReference<CAssetInformation> newHolder(IAssetInformation* information) {
  CAssetInformation* holder = nullptr;
  EXPECT_EQ(1, CAssetInformation::newObject(&holder));
  PtrReference<CAssetInformation> held(holder);
  // Drops the reference that newObject handed out, after the smart pointer has taken its own. In
  // the other order the count would reach zero and the holder would be gone before its use below.
  holder->Release();
  if (information) {
    EXPECT_EQ(1, holder->initialize(information));
  }
  return held;
}

TEST(AssetInformation, AHolderWithoutAnInterfaceDoesNothing) {
  // Two ways to be empty, never bound and bound then reset. The second wraps an object with both
  // extensions, so a reset that kept one of them would show up as an operation that succeeds.
  PtrReference<CAssetInformation> fresh = newHolder(nullptr);
  PtrReference<CAssetInformation> wasReset = newHolder(extendedInformation());
  wasReset->reset();
  for (CAssetInformation* holder : {static_cast<CAssetInformation*>(fresh), static_cast<CAssetInformation*>(wasReset)}) {
    for (const tNamedOperation& operation : everyOperation()) {
      // Clears the pending error before each operation, so that the number read below can come
      // from this operation alone.
      uerResetError();
      tOutputs outputs;
      EXPECT_EQ(0, operation.run(holder, &outputs)) << operation.name;
      // Compared with a freshly built set of outputs, so a single changed member fails the check.
      EXPECT_TRUE(outputs == tOutputs()) << operation.name;
      unsigned number = 0;
      // Doing nothing on an empty holder is a quiet failure: the answer is 0, but no error is
      // recorded.
      uerGetError(&number);
      EXPECT_EQ(0u, number) << operation.name;
    }
  }
}

// A value given through the holder is read back through it: the setters
// and getters reach the wrapped object and its extensions.
TEST(AssetInformation, ValuesGoThroughToTheWrappedInterface) {
  CInterfacePtr<IAssetInformation> information = extendedInformation();
  PtrReference<CAssetInformation> holder = newHolder(information);
  int flag = -1;
  ASSERT_EQ(1, holder->canSetFieldValue(kWidth, &flag));
  EXPECT_EQ(1, flag);
  // The flag still holds 1 from the call before, so the 0 expected here must have been written by
  // the extension.
  ASSERT_EQ(1, holder->canGetFieldValue(kWidth, &flag));
  EXPECT_EQ(0, flag);

  ASSERT_EQ(1, holder->setFieldIntegerValue(kWidth, 640));
  int stored = 0;
  // Read from the wrapped object itself and not through the holder, which shows that the value
  // arrived there.
  ASSERT_EQ(kcomSuccess, information->getFieldIntegerValue(kWidth, &stored));
  EXPECT_EQ(640, stored);
  ASSERT_EQ(1, holder->isFieldValueSet(kWidth, &flag));
  EXPECT_EQ(1, flag);
  ASSERT_EQ(1, holder->canGetFieldValue(kWidth, &flag));
  EXPECT_EQ(1, flag);
  int number = 0;
  // The in-memory object answers an enumeration read with the value stored as an integer.
  ASSERT_EQ(1, holder->getFieldEnumValue(kWidth, &number));
  EXPECT_EQ(640, number);
  ASSERT_EQ(1, holder->clearField(kWidth));
  ASSERT_EQ(1, holder->isFieldValueSet(kWidth, &flag));
  EXPECT_EQ(0, flag);

  // The umlaut takes two bytes in UTF-8, so a conversion that treated the text as plain ASCII
  // would change it.
  ASSERT_EQ(1, holder->setFieldStringValue(g_fidHeight, CXString("tall ü")));
  CXString text;
  ASSERT_EQ(1, holder->getFieldStringValue(g_fidHeight, &text));
  EXPECT_EQ("tall ü", utf8Of(text));
  ASSERT_EQ(1, holder->setFieldRealValue(kWidth, 2.5));
  double real = 0;
  ASSERT_EQ(1, holder->getFieldRealValue(kWidth, &real));
  EXPECT_EQ(2.5, real);

  // The in-memory object takes binary values without keeping them and
  // refuses pictures: the holder answers what it answers.
  char bytes[2] = {1, 2};
  EXPECT_EQ(1, holder->setFieldBinaryValue(kWidth, bytes, 2));
  EXPECT_EQ(0, holder->setFieldPixmapValue(kWidth, nullptr));
  int size = -1;
  EXPECT_EQ(0, holder->getFieldBinaryValueSize(kWidth, &size));

  int values[3] = {5, 6, 7};
  ASSERT_EQ(1, holder->setFieldMultipleEnumValues(kWidth, values, 3));
  unsigned count = 0;
  // The first call passes no array and learns the count, 3; the second passes that count back as
  // the room in its array, and the last element shows that all three values were copied.
  ASSERT_EQ(1, holder->getFieldMultipleEnumValues(kWidth, nullptr, &count));
  EXPECT_EQ(3u, count);
  int read[3] = {};
  ASSERT_EQ(1, holder->getFieldMultipleEnumValues(kWidth, read, &count));
  EXPECT_EQ(7, read[2]);
  // 2 to the power of 40 has no bits in its low half, so a value cut to 32 bits on the way would
  // come back as 0.
  ASSERT_EQ(1, holder->setFieldLongValue(kWidth, 1LL << 40));
  long long wide = 0;
  ASSERT_EQ(1, holder->getFieldLongValue(kWidth, &wide));
  EXPECT_EQ(1LL << 40, wide);
}

TEST(AssetInformation, AFailingStringReadLeavesTheText) {
  PtrReference<CAssetInformation> holder = newHolder(memoryInformation());
  CXString text("kept");
  // The height is a known field but has no value yet, so the read fails.
  EXPECT_EQ(0, holder->getFieldStringValue(g_fidHeight, &text));
  EXPECT_EQ("kept", utf8Of(text));
}

// The plain in-memory object has neither extension.
TEST(AssetInformation, ExtensionOperationsNeedTheirInterface) {
  PtrReference<CAssetInformation> holder = newHolder(memoryInformation());
  const std::vector<std::string> extensionOperations = {"canGetFieldValue", "setFieldMultipleEnumValues",
                                                        "getFieldMultipleEnumValues", "setFieldLongValue",
                                                        "getFieldLongValue"};
  for (const tNamedOperation& operation : everyOperation()) {
    // Operations outside the list are skipped silently. A renamed operation must be renamed in
    // both places, or it would drop out of this test without a failure.
    if (std::find(extensionOperations.begin(), extensionOperations.end(), operation.name) == extensionOperations.end())
      continue;
    // New outputs for each operation, so that one write cannot spoil the checks after it.
    tOutputs outputs;
    EXPECT_EQ(0, operation.run(holder, &outputs)) << operation.name;
    EXPECT_TRUE(outputs == tOutputs()) << operation.name;
  }
}

TEST(AssetInformation, HoldersOfOneInterfaceAreEqual) {
  CInterfacePtr<IAssetInformation> information = memoryInformation();
  PtrReference<CAssetInformation> first = newHolder(information), second = newHolder(information);
  PtrReference<CAssetInformation> other = newHolder(memoryInformation());
  // Equality follows the wrapped interface and not the holder: two holders on one object are
  // equal, while the third wraps an object with the same fields and is not.
  EXPECT_EQ(1, first->equals(second));
  EXPECT_EQ(first->hashCode(), second->hashCode());
  // The hash comes from the low 32 bits of the interface address and wraps around on overflow. An
  // address of 4096 would give 17 * 4096 + 13 = 69645.
  EXPECT_EQ(17u * u32(reinterpret_cast<uintptr_t>(static_cast<IAssetInformation*>(information))) + 13u,
            first->hashCode());
  EXPECT_EQ(0, first->equals(other));
  EXPECT_EQ(0, first->equals(nullptr));
  // Once reset, the second holder no longer counts as wrapping the shared object, although the
  // first still does.
  second->reset();
  EXPECT_EQ(0, first->equals(second));
  // A reset holder can be bound again.
  EXPECT_EQ(1, second->initialize(information));
  EXPECT_EQ(1, first->equals(second));
}

}  // namespace
