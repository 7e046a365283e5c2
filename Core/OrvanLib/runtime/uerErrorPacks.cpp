// Errors and collected errors in pack form (uerErrors.h), as they cross
// process boundaries; the layout is in doc/error_packs.md.

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

constexpr int kErrorFromPackFailed = 504;
constexpr u32 kLabelKey = "erLn"_4cc;

typedef CInterfacePtr<IOrvanErrorInfo> tErrorRef;
typedef CInterfacePtr<IPack> tPackRef;

// One field of an error object and its key: a number ('Long' item) or a
// text ('UChr' item).
struct tErrorField {
  u32 key;
  tResultCode (IOrvanErrorInfo::*getNumber)(unsigned*);
  tResultCode (IOrvanErrorInfo::*setNumber)(unsigned);
  tResultCode (IOrvanErrorInfo::*getText)(uisString255*, unsigned);
  tResultCode (IOrvanErrorInfo::*setText)(const CXString&);
};

// In the order in which they are written and read.
const tErrorField kErrorFields[] = {
    {"erNu"_4cc, &IOrvanErrorInfo::getNumber, &IOrvanErrorInfo::setNumber, nullptr, nullptr},
    {"erNa"_4cc, &IOrvanErrorInfo::getNativeNumber, &IOrvanErrorInfo::setNativeNumber, nullptr, nullptr},
    {"erMs"_4cc, nullptr, nullptr, &IOrvanErrorInfo::getMessage, &IOrvanErrorInfo::setMessage},
    {"erMP"_4cc, nullptr, nullptr, &IOrvanErrorInfo::getMessageParam, &IOrvanErrorInfo::setMessageParam},
    {"erMN"_4cc, nullptr, nullptr, &IOrvanErrorInfo::getNativeMessage, &IOrvanErrorInfo::setNativeMessage},
    {"erMO"_4cc, nullptr, nullptr, &IOrvanErrorInfo::getModuleName, &IOrvanErrorInfo::setModuleName},
    {"erFN"_4cc, nullptr, nullptr, &IOrvanErrorInfo::getFileName, &IOrvanErrorInfo::setFileName},
    {"erL#"_4cc, &IOrvanErrorInfo::getLineNumber, &IOrvanErrorInfo::setLineNumber, nullptr, nullptr},
};

// Stores the field when the error has it; false when the store fails.
bool writeField(IOrvanErrorInfo* error, IPack* pack, const tErrorField& field) {
  if (field.getNumber) {
    unsigned number = 0;
    if (comFailed((error->*field.getNumber)(&number))) return true;
    return !comFailed(pack->putLong(field.key, int(number)));
  }
  uisString255 text;
  if (comFailed((error->*field.getText)(&text, sizeof text))) return true;
  return !comFailed(pack->putString(field.key, CXString(&text)));
}

// Reads the text under `key` into `text` when the pack has it; false when
// the key exists but cannot be read.
bool readOptionalText(IPack* pack, u32 key, CXString* text) {
  int has = 0;
  if (comFailed(pack->hasKey(key, &has))) return false;
  return !has || !comFailed(pack->getString(key, text));
}

// Sets the field when the pack has its key; false when the key exists but
// cannot be read.
bool readField(IPack* pack, IOrvanErrorInfo* error, const tErrorField& field) {
  int has = 0;
  if (comFailed(pack->hasKey(field.key, &has))) return false;
  if (!has) return true;
  if (field.setNumber) {
    int number = 0;
    if (comFailed(pack->getLong(field.key, &number))) return false;
    (error->*field.setNumber)(unsigned(number));
    return true;
  }
  CXString text;
  if (comFailed(pack->getString(field.key, &text))) return false;
  (error->*field.setText)(text);
  return true;
}

// Appends error `index` of `list` to `listPack` as an error pack with its
// label.
bool appendCollectedError(IOrvanErrorList* list, unsigned index, IPack* listPack) {
  unsigned short* label = nullptr;
  tErrorRef error;
  if (comFailed(list->getIndError(index, &label, &error))) return false;
  tPackRef errorPack;
  const bool appended = uerCreatePackFromError(error, &errorPack) &&
                        !comFailed(errorPack->putString(kLabelKey, CXString(label))) &&
                        !comFailed(listPack->appendPack(errorPack));
  uStringDispose(label);
  return appended;
}

// Adds the error pack at `index` of `listPack` to `list` under its label.
bool addCollectedError(IPack* listPack, unsigned index, IOrvanErrorList* list) {
  tPackRef errorPack;
  tErrorRef error;
  CXString label;
  return !comFailed(listPack->getIndPack(index, &errorPack)) && uerCreateErrorFromPack(errorPack, &error) &&
         readOptionalText(errorPack, kLabelKey, &label) &&
         !comFailed(list->add(const_cast<unsigned short*>(label.getUCharPtrReadOnlyTerminated()), error));
}

}  // namespace

int uerCreatePackFromError(IOrvanErrorInfo* info, IPack** pack) {
  *pack = nullptr;
  tPackRef made;
  if (comFailed(createRecPackInstance(&made))) return 0;
  for (const tErrorField& field : kErrorFields) {
    if (!writeField(info, made, field)) return 0;
  }
  *pack = made.detach();
  return 1;
}

int uerCreateErrorFromPack(IPack* pack, IOrvanErrorInfo** info) {
  *info = nullptr;
  COrvanCOM* const com = comGetFramework();
  tErrorRef made;
  if (!com || comFailed(com->CreateErrorInfo(&made)) || !made) return uerNoError(kErrorFromPackFailed);
  for (const tErrorField& field : kErrorFields) {
    if (!readField(pack, made, field)) return 0;
  }
  *info = made.detach();
  return 1;
}

int uerCreatePackFromCollectedErrors(IOrvanErrorList* list, IPack** pack) {
  *pack = nullptr;
  unsigned count = 0;
  tPackRef made;
  if (comFailed(list->countErrors(&count)) || comFailed(createListPackInstance(&made))) return 0;
  unsigned index = 0;
  while (index < count && appendCollectedError(list, index, made)) ++index;
  *pack = made.detach();
  return index == count ? 1 : 0;
}

int uerCreateCollectedErrorsFromPack(IPack* pack, IOrvanErrorList** list) {
  *list = nullptr;
  COrvanCOM* const com = comGetFramework();
  CInterfacePtr<IOrvanErrorList> made;
  unsigned count = 0;
  if (!com ||
      comFailed(com->CoCreateInstance(CLSID_COrvanErrorList, IID_IOrvanErrorList, reinterpret_cast<void**>(&made))) ||
      !made || comFailed(pack->countItems(&count))) {
    return 0;
  }
  for (unsigned index = 0; index < count; ++index) {
    if (!addCollectedError(pack, index, made)) return 0;
  }
  *list = made.detach();
  return 1;
}
