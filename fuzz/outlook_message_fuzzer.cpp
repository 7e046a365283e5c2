// Arbitrary bytes as the streams of an Outlook message: the first 8 bytes
// give the sizes of the subject (8-bit text) and of the body (UTF-16),
// u32 each, little-endian, cut to what follows; the rest is those two and
// then recipient 0's address (UTF-16). They are laid into a note built in
// memory beside display lists, a second recipient and an attachment, opened
// through the compound-file library, and every getter of the reader runs.
//
// Memory streams come from the built module
// (OUTLOOK_MESSAGE_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "CByteReader.h"
#include "FuzzCheck.h"
#include "FuzzCompoundRoot.h"
#include "MSOutlookMsgReader.h"
#include "MessageBuilder.h"
#include "TestPaths.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

std::string take(CByteReader* reader, u64 count) {
  const u64 taken = count < reader->left() ? count : reader->left();
  return std::string(reinterpret_cast<const char*>(reader->readBytes(taken)), size_t(taken));
}

void readAll(CMSOutlookMsgReader& reader) {
  CXString text, name;
  reader.getSubject(&text);
  reader.getSenderName(&text);
  reader.getSenderEMail(&text);
  reader.getReceiverEMail(&text);
  reader.getMessageText(&text);
  for (u32 index = 0; reader.getIndReceiverEMail(index, &text, &name); ++index) {
  }
  reader.getAddressesTo(&text);
  reader.getAddressesCC(&text);
  reader.getAddressesBCC(&text);
  reader.getAddresses(CXString("Carol; bert@example.org"), &text);
  CInterfacePtr<IStructStorage> attachment;
  unsigned char* data = nullptr;
  if (reader.getIndAttachment(0, &attachment) &&
      CMSOutlookMsgReader::getStorageStreamData(attachment, CXString("__substg1.0_37010102"), &data)) {
    ommDisposePtr(data);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = fuzzStartComponents(OUTLOOK_MESSAGE_FUZZER_COMPONENTS_MODULE);
  (void)started;
  CByteReader input(data, u64(size));
  const u32 subjectSize = input.readLE32(), bodySize = input.readLE32();
  if (input.failed()) return 0;
  const std::string subject = take(&input, subjectSize), body = take(&input, bodySize);
  const std::string address = take(&input, input.left());
  const CInterfacePtr<IStructStorage> root = fuzzCompoundRoot(fuzzMessageChildren(subject, body, address));
  CMSOutlookMsgReader* reader = nullptr;
  fuzzCheck(CMSOutlookMsgReader::createInstance(root, &reader) == 1 && reader);
  readAll(*reader);
  delete reader;
  uerResetError();
  return 0;
}
