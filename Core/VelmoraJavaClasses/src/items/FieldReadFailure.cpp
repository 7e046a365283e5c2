// The explanation of a failed typed read (FieldReadFailure.h). Relies on
// the class library's items, their collections' layouts and field
// definitions (CItem.h, CItemCollection.h, CLayout.h, CFieldDefinition.h).

#include "FieldReadFailure.h"

#include "BridgeErrors.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CXString.h"
#include "uerErrors.h"

namespace {

// The field types of the class library (Part of the field definitions).
enum : u32 {
  kText = 0,
  kBoolean = 1,
  kInteger = 2,
  kReal = 3,
  kDate = 4,
  kBinary = 5,
  kPicture = 6,
  kStringEnum = 7,
  kAudio = 8,
  kLongInteger = 9,
  kTable = 10,
};

// How a type is named in a message, after "holds" or "not".
const char* typePhrase(u32 type) {
  switch (type) {
    case kText:
      return "text";
    case kBoolean:
      return "a boolean";
    case kInteger:
      return "an integer";
    case kReal:
      return "a real number";
    case kDate:
      return "a date";
    case kBinary:
      return "binary data";
    case kPicture:
      return "a picture";
    case kStringEnum:
      return "an enumeration value";
    case kAudio:
      return "audio data";
    case kLongInteger:
      return "a 64-bit integer";
    case kTable:
      return "table rows";
    default:
      return "a value of an unknown type";
  }
}

struct tReadKind {
  const char* phrase;  // what the read asked for
  u32 types[3];        // the field types it reads
  unsigned count;
};

tReadKind kindOf(tFieldRead read) {
  switch (read) {
    case tFieldRead::kBoolean:
      return {"a boolean", {kBoolean}, 1};
    case tFieldRead::kInteger:
      return {"an integer", {kInteger}, 1};
    case tFieldRead::kLongInteger:
      return {"a 64-bit integer", {kLongInteger}, 1};
    case tFieldRead::kReal:
      return {"a real number", {kReal}, 1};
    case tFieldRead::kDate:
      return {"a date", {kDate}, 1};
    case tFieldRead::kText:
      return {"text", {kText}, 1};
    case tFieldRead::kBytes:
      return {"bytes", {kBinary, kPicture, kAudio}, 3};
  }
  return {"a value", {}, 0};
}

bool takes(const tReadKind& kind, u32 type) {
  for (unsigned i = 0; i < kind.count; ++i)
    if (kind.types[i] == type) return true;
  return false;
}

// The field's name and type from the layout of the item's collection.
bool describe(CItem& item, const _GUID& field, CXString* name, u32* type) {
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  return item.getParent(&collection) && collection->getLayout(&layout) &&
         layout->getFieldDefinition(field, &definition) && definition->getName(name) && definition->getFieldType(type);
}

void tell(int number, const CXString& param) {
  uerResetError();
  CXString text(param);
  uerNoErrorParam(number, &text);
}

}  // namespace

void jcExplainFailedRead(CItem& item, const _GUID& field, tFieldRead read) {
  CXString name;
  u32 type = 0;
  int has = 1;
  bool described = false;
  {
    // The read's error stays what it was while the definition is looked at.
    const CuerPendingErrorScope keepError;
    const CuerSilentScope silent;
    described = describe(item, field, &name, &type);
    if (described && !item.hasValue(field, &has)) has = 1;
  }
  if (!described) return;
  const tReadKind kind = kindOf(read);
  const CXString quoted = CXString("\"") + name + "\"";
  if (!takes(kind, type)) {
    tell(kjcTypeMismatch, quoted + " holds " + typePhrase(type) + ", not " + kind.phrase);
  } else if (!has) {
    tell(kjcNoValue, name);
  }
}
