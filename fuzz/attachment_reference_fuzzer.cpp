// Arbitrary bytes as the stored form of a reference to an attachment of an
// Outlook message: loaded into a reference of the message store, shown,
// resolved inside a message built in memory (two attachments of one name,
// one found by its 8-bit name bytes only, and one without streams), saved
// and loaded again. Besides running clean it checks what the reference
// promises: a resolved attachment is one of the message's, read whole, and
// a reference saved again resolves to the same attachment.
//
// Memory streams come from the built module
// (ATTACHMENT_REFERENCE_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "FuzzCompoundRoot.h"
#include "IAssetRef.h"
#include "MessageBuilder.h"
#include "OutlookMsgAssetRef.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

CompoundNode namedOnlyByBytes() {
  return compoundStorage(u"__attach_version1.0_#00000002",
                         {compoundStream(u"__substg1.0_37010102", "third"), bytesProperty(0x3704, "THIRD.TXT"),
                          bytesProperty(0x3707, "Third \xe9.txt")});
}

const std::string& message() {
  static const std::string file = messageFile(
      u"IPM.Note", {attachmentStorage(0, "first", u"same.txt"), attachmentStorage(1, "second", u"same.txt"),
                    namedOnlyByBytes(), compoundStorage(u"__attach_version1.0_#00000003", {})});
  return file;
}

// The resolved attachment's bytes, or "" when none resolves.
std::string resolvedData(IAssetRef* ref, IAssetAccess* host) {
  CInterfacePtr<IAssetAccess> access;
  const tResultCode result = ref->getAccess(0, host, &access);
  fuzzCheck((result == kcomSuccess) == bool(access));
  if (!access) return "";
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  fuzzCheck(access->getDataStream(0, &stream) == kcomSuccess && stream->getSize(&size) == kcomSuccess &&
            size < 16);
  std::string bytes(size_t(size), '\0');
  fuzzCheck(stream->setPos(0) == kcomSuccess && stream->read(bytes.data(), size) == kcomSuccess);
  fuzzCheck(bytes == "first" || bytes == "third");
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = fuzzStartComponents(ATTACHMENT_REFERENCE_FUZZER_COMPONENTS_MODULE);
  (void)started;
  static CBytesStream file(reinterpret_cast<const uint8_t*>(message().data()), message().size());
  static CBytesAsset host(&file);
  MemoryStream input;
  input.bytes.assign(reinterpret_cast<const char*>(data), size);
  CInterfacePtr<IAssetRef> ref;
  if (COutlookMsgAssetRef::createAssetRef(static_cast<IDataStream*>(&input), &ref) != kcomSuccess) {
    fuzzCheck(!ref);
    uerResetError();
    return 0;
  }
  unsigned short *name = nullptr, *storeName = nullptr;
  const tResultCode shown = ref->getDisplayString(&name, &storeName);
  fuzzCheck(shown == kcomSuccess || (!name && !storeName));
  uStringDispose(name);
  uStringDispose(storeName);
  const std::string found = resolvedData(ref, &host);

  MemoryStream saved;
  fuzzCheck(ref->saveToStream(&saved) == kcomSuccess);
  CInterfacePtr<IAssetRef> again;
  fuzzCheck(COutlookMsgAssetRef::createAssetRef(static_cast<IDataStream*>(&saved), &again) == kcomSuccess);
  fuzzCheck(resolvedData(again, &host) == found);
  uerResetError();
  return 0;
}
