// Error packs of the remote calls (ErrorPack.h). Building reuses the base
// library's conversion and adds the transport's items; reading is done
// here item by item, as a pack from a peer may break off anywhere and the
// caller must still see the error read so far.

#include "transport/ErrorPack.h"

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "transport/ExcludeList.h"
#include "transport/MessageCodes.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr u32 kProductIDKey = "cPID"_4cc;
constexpr u32 kNumberKey = "erNu"_4cc;
constexpr u32 kMessageKey = "erMs"_4cc;
constexpr u32 kFileKey = "erFN"_4cc;
constexpr u32 kLineKey = "erL#"_4cc;
// The base library's numbers: an error that a collecting caller already
// holds, and a peer of an incompatible protocol version.
constexpr unsigned kErrorAlreadyCollected = 8005;
constexpr unsigned kErrorIncompatibleVersion = 3015;

typedef CInterfacePtr<IOrvanErrorInfo> tErrorRef;
typedef CInterfacePtr<IPack> tPackRef;

// The fields an error pack may carry, in the order they are read.
struct tReadField {
  u32 key;
  tResultCode (IOrvanErrorInfo::*setNumber)(unsigned);
  tResultCode (IOrvanErrorInfo::*setText)(const CXString&);
};
const tReadField kReadFields[] = {
    {kNumberKey, &IOrvanErrorInfo::setNumber, nullptr},
    {"erNa"_4cc, &IOrvanErrorInfo::setNativeNumber, nullptr},
    {kLineKey, &IOrvanErrorInfo::setLineNumber, nullptr},
    {kFileKey, nullptr, &IOrvanErrorInfo::setFileName},
    {"erMO"_4cc, nullptr, &IOrvanErrorInfo::setModuleName},
    {"erMP"_4cc, nullptr, &IOrvanErrorInfo::setMessageParam},
    {"erMN"_4cc, nullptr, &IOrvanErrorInfo::setNativeMessage},
    {kMessageKey, nullptr, &IOrvanErrorInfo::setMessage},
};

// A record pack with 'cMID' 'erri' and, when the process knows its
// product, 'cPID'.
int newErrorPack(IPack** pack) {
  tPackRef made;
  if (comFailed(createRecPackInstance(&made)) || comFailed(made->putLong(kmsgKindKey, int(kmsgErrorReply)))) return 0;
  const int product = updGetProductKind();
  if (product && comFailed(made->putLong(kProductIDKey, product))) return 0;
  *pack = made.detach();
  return 1;
}

// This module's text of error `number`; a text that cannot be loaded is no
// error of the failure it describes.
CXString moduleText(int number) {
  CuerSilentScope silent;
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), unsigned(number), getModuleDefaultLanguage());
  return text;
}

// Whether `file` (a source path as errors record it) is a source unit of
// the connection manager.
bool isConnectionManagerUnit(const CXString& file) {
  const int32 slash = file.lastIndexOf('/');
  const CXString base = slash < 0 ? file : file.substring(u32(slash + 1), file.length() - u32(slash + 1));
  return base.startsWith(CXString("ConnectionManager"), kStringCompareExact);
}

// What setErrorFromPack read of the pack beyond the error object.
struct tReadState {
  int productID = 0;
  unsigned number = 0;
  CXString file;
};

// Sets the field when the pack has it; false when the item cannot be read.
bool readField(IPack* pack, IOrvanErrorInfo* error, const tReadField& field, tReadState* state) {
  int has = 0;
  if (comFailed(pack->hasKey(field.key, &has))) return false;
  if (!has) return true;
  if (field.setNumber) {
    int number = 0;
    if (comFailed(pack->getLong(field.key, &number))) return false;
    if (field.key == kNumberKey) {
      state->number = unsigned(number);
      if (state->number == kErrorAlreadyCollected && uerIsCollectingErrors()) uerIgnoreError();
    }
    (error->*field.setNumber)(unsigned(number));
    return true;
  }
  CXString text;
  if (comFailed(pack->getString(field.key, &text))) return false;
  if (field.key == kFileKey) state->file = text;
  if (field.key == kMessageKey && text.length() == 0 && state->number == unsigned(kcomsErrServerTooOld) &&
      isConnectionManagerUnit(state->file)) {
    // A server too old to know this client's texts: the receiving side's
    // own words for it.
    text = moduleText(kcomsErrServerTooOld);
  }
  (error->*field.setText)(text);
  return true;
}

// The source file of an error as a peer is told it: its name without the
// folders, which tell of the build machine and nothing of the error.
CXString fileNameOnly(const CXString& path) {
  const int32 slash = path.lastIndexOf('/');
  return slash < 0 ? path : path.substring(u32(slash + 1), path.length() - u32(slash + 1));
}

void readFields(IPack* pack, IOrvanErrorInfo* error, tReadState* state) {
  int has = 0;
  if (comFailed(pack->hasKey(kProductIDKey, &has))) return;
  if (has && comFailed(pack->getLong(kProductIDKey, &state->productID))) return;
  for (const tReadField& field : kReadFields) {
    if (!readField(pack, error, field, state)) return;
  }
}

}  // namespace

int createErrorInfoPack(IOrvanErrorInfo* error, IPack** pack) {
  *pack = nullptr;
  tPackRef fields;
  tPackRef made;
  if (!newErrorPack(&made)) return uerNoError(kcomsErrCannotCreate);
  if (!error || !uerCreatePackFromError(error, &fields)) {
    // What was built so far still tells the caller that the call failed.
    *pack = made.detach();
    return 1;
  }
  unsigned count = 0;
  fields->countItems(&count);
  for (unsigned index = 0; index < count; ++index) {
    unsigned key = 0, type = 0, size = 0;
    if (comFailed(fields->getIndKey(index, &key)) || comFailed(fields->getItemInfo(key, &type, &size))) break;
    if (key == kFileKey) {
      CXString path;
      if (comFailed(fields->getString(key, &path)) || comFailed(made->putString(key, fileNameOnly(path)))) break;
      continue;
    }
    std::vector<unsigned char> bytes(size);
    if (comFailed(fields->getItemPtr(key, &type, bytes.data(), &size)) ||
        comFailed(made->putItemPtr(key, type, bytes.data(), size))) {
      break;
    }
  }
  *pack = made.detach();
  return 1;
}

int createUnknownErrorPack(IPack** pack) {
  *pack = nullptr;
  tPackRef made;
  if (!newErrorPack(&made)) return uerNoError(kcomsErrCannotCreate);
  const CXString message = moduleText(kcomsErrUnknownRemoteError);
  made->putLong(kNumberKey, kcomsErrUnknownRemoteError);
  made->putString(kMessageKey, message);
  made->putLong(kLineKey, __LINE__);
  made->putString(kFileKey, fileNameOnly(CXString(__FILE__)));
  *pack = made.detach();
  return 1;
}

tResultCode setErrorFromPack(IPack* pack, const CXString& address, int exclude) {
  if (uerGetMode() == kuerModeSilent) return kcomFailure;
  COrvanCOM* const com = comGetFramework();
  tErrorRef error;
  if (!com || comFailed(com->CreateErrorInfo(&error)) || !error) {
    uerNoError(kcomsErrCannotCreate);
    return kcomFailure;
  }
  tReadState state;
  if (pack) readFields(pack, error, &state);
  uerSetErrorInfoAsError(error);
  if (exclude && (state.productID == 0 || (state.number == kErrorIncompatibleVersion &&
                                           isConnectionManagerUnit(state.file)))) {
    checkExcludeList(address, 1);
  }
  return kcomFailure;
}
