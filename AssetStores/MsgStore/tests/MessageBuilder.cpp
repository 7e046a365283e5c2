// The test-only message writer (MessageBuilder.h).

#include "MessageBuilder.h"

#include <cstdio>
#include <utility>

namespace {

std::u16string widened(const char* ascii) {
  std::u16string text;
  for (; *ascii; ++ascii) text += char16_t(u8(*ascii));
  return text;
}

std::u16string formatted(const char* format, u32 a, u32 b = 0) {
  char name[48];
  std::snprintf(name, sizeof name, format, unsigned(a), unsigned(b));
  return widened(name);
}

std::string utf16le(const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += char(unit & 0xFF);
    bytes += char(unit >> 8);
  }
  return bytes;
}

}  // namespace

CompoundNode unicodeBytesProperty(u32 id, const std::string& bytes) {
  return compoundStream(formatted("__substg1.0_%04X%04X", id, 0x001F), bytes);
}

CompoundNode unicodeProperty(u32 id, const std::u16string& text) { return unicodeBytesProperty(id, utf16le(text)); }

CompoundNode bytesProperty(u32 id, const std::string& bytes) {
  return compoundStream(formatted("__substg1.0_%04X%04X", id, 0x001E), bytes);
}

CompoundNode recipientStorage(const MsgRecipient& recipient) {
  std::vector<CompoundNode> streams = {unicodeProperty(0x3003, recipient.address)};
  if (!recipient.name.empty()) streams.push_back(unicodeProperty(0x3001, recipient.name));
  return compoundStorage(formatted("__recip_version1.0_#%08X", recipient.index), std::move(streams));
}

CompoundNode attachmentStorage(u32 index, const std::string& data, const std::u16string& name) {
  return compoundStorage(formatted("__attach_version1.0_#%08X", index),
                         {compoundStream(u"__substg1.0_37010102", data), unicodeProperty(0x3707, name)});
}

std::string messageFile(const std::u16string& messageClass, std::vector<CompoundNode> children) {
  if (!messageClass.empty()) children.push_back(unicodeProperty(0x001A, messageClass));
  return CompoundFileBuilder().build(children);
}
