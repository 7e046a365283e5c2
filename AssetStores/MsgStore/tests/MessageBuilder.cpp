// The test-only message writer (MessageBuilder.h).

#include "MessageBuilder.h"

#include <cstdio>
#include <utility>

namespace {

// Builds messages as trees of compound-file nodes whose names are formatted from a property id or
// an index. The property functions make single streams, the recipient and attachment functions
// group them into storages, and messageFile adds the class and has the compound-file builder write
// the tree. The fuzz functions describe one note twice, as nodes and as flat input bytes, while
// streamListing prints a tree as text. Text reaches the streams as low byte, then high byte.
std::u16string widened(const char* ascii) {
  std::u16string text;
  for (; *ascii; ++ascii) text += char16_t(u8(*ascii));
  return text;
}

// The 48-character buffer holds the longest name formatted here: an attachment storage takes 21
// characters, 8 hex digits and the terminator. A format with a single conversion ignores `b`.
std::u16string formatted(const char* format, u32 a, u32 b = 0) {
  char name[48];
  std::snprintf(name, sizeof name, format, unsigned(a), unsigned(b));
  return widened(name);
}

std::string le32(u32 value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += char((value >> shift) & 0xFF);
  return bytes;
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

// The last four hex digits of the name carry the type: id 0x3003 gives __substg1.0_3003001F here
// and ends in 001E in bytesProperty. Odd byte counts are written as given.
CompoundNode unicodeBytesProperty(u32 id, const std::string& bytes) {
  return compoundStream(formatted("__substg1.0_%04X%04X", id, 0x001F), bytes);
}

CompoundNode unicodeProperty(u32 id, const std::u16string& text) { return unicodeBytesProperty(id, utf16le(text)); }

CompoundNode bytesProperty(u32 id, const std::string& bytes) {
  return compoundStream(formatted("__substg1.0_%04X%04X", id, 0x001E), bytes);
}

CompoundNode recipientStorage(const MsgRecipient& recipient) {
  std::vector<CompoundNode> streams = {unicodeProperty(0x3003, recipient.address), unicodeProperty(0x3002, u"SMTP")};
  if (!recipient.name.empty()) streams.push_back(unicodeProperty(0x3001, recipient.name));
  return compoundStorage(formatted("__recip_version1.0_#%08X", recipient.index), std::move(streams));
}

CompoundNode attachmentStorage(u32 index, const std::string& data, const std::u16string& name) {
  return compoundStorage(formatted("__attach_version1.0_#%08X", index),
                         {compoundStream(u"__substg1.0_37010102", data), unicodeProperty(0x3707, name)});
}

std::vector<CompoundNode> messageStreams(const std::u16string& messageClass, std::vector<CompoundNode> children) {
  // The class goes in last, so a caller that already put 0x001A among `children` must pass an
  // empty class, or the message gets two such streams.
  if (!messageClass.empty()) children.push_back(unicodeProperty(0x001A, messageClass));
  return children;
}

std::string messageFile(const std::u16string& messageClass, std::vector<CompoundNode> children) {
  return CompoundFileBuilder().build(messageStreams(messageClass, std::move(children)));
}

std::vector<CompoundNode> fuzzMessageChildren(const std::string& subject, const std::string& body,
                                              const std::string& address) {
  return {unicodeProperty(0x001A, u"IPM.Note"),
          bytesProperty(0x0037, subject),
          unicodeBytesProperty(0x1000, body),
          unicodeProperty(0x0E03, u"Carol"),
          bytesProperty(0x0E02, "bert@example.org"),
          compoundStorage(u"__recip_version1.0_#00000000",
                          {unicodeBytesProperty(0x3003, address), unicodeProperty(0x3001, u"Carol")}),
          recipientStorage({1, u"bert@example.org", u"Bert"}),
          attachmentStorage(0, "attached bytes", u"notes.txt")};
}

std::string messageFuzzInput(const std::string& subject, const std::u16string& body, const std::u16string& address) {
  // Sizes count bytes, not characters: a body of u"Hi" is announced as 4. The address has no size
  // of its own and runs to the end of the input.
  const std::string bodyBytes = utf16le(body);
  return le32(u32(subject.size())) + le32(u32(bodyBytes.size())) + subject + bodyBytes + utf16le(address);
}

std::string hexOf(const unsigned char* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

std::string streamListing(const std::vector<CompoundNode>& nodes, const std::string& prefix) {
  std::string listing;
  for (const CompoundNode& node : nodes) {
    std::string path = prefix;
    for (const char16_t unit : node.name) path += char(unit);
    // Only type 1 is descended into, so an empty storage leaves no line at all.
    listing +=
        node.type == 1
            ? streamListing(node.children, path + "/")
            : path + "\t" + hexOf(reinterpret_cast<const unsigned char*>(node.data.data()), node.data.size()) + "\n";
  }
  return listing;
}
