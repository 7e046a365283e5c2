// A test-only writer of Outlook messages: the property streams of a
// message, its recipients and attachments laid into a compound file
// through the compound-file tests' writer, by the stream names messages
// use.

#ifndef MSG_TESTS_MESSAGE_BUILDER_H
#define MSG_TESTS_MESSAGE_BUILDER_H

#include <string>
#include <vector>

#include "CompoundFileBuilder.h"
#include "OrvanTypes.h"

// The UTF-16 text property `id` (its bytes, no terminator).
CompoundNode unicodeProperty(u32 id, const std::u16string& text);
// The 8-bit text property `id` holding `bytes` as they are.
CompoundNode bytesProperty(u32 id, const std::string& bytes);
// The UTF-16 stream of property `id` holding `bytes` as they are.
CompoundNode unicodeBytesProperty(u32 id, const std::string& bytes);

struct MsgRecipient {
  u32 index;
  std::u16string address, name;
};

// Recipient storage `index` with its address, of type SMTP, and (when not
// empty) name.
CompoundNode recipientStorage(const MsgRecipient& recipient);
// Attachment storage `index` with its data stream and long file name.
CompoundNode attachmentStorage(u32 index, const std::string& data, const std::u16string& name);

// The streams and storages of a message of class `messageClass` (none when
// empty) holding `children` besides, and its file.
std::vector<CompoundNode> messageStreams(const std::u16string& messageClass, std::vector<CompoundNode> children);
std::string messageFile(const std::u16string& messageClass, std::vector<CompoundNode> children);

// The streams of the message fuzz target's note: `subject` as 8-bit text,
// `body` as UTF-16 bytes and recipient 0's address as UTF-16 bytes, beside
// a recipient name, CC and BCC display lists and one attachment of its
// own.
std::vector<CompoundNode> fuzzMessageChildren(const std::string& subject, const std::string& body,
                                              const std::string& address);
// The fuzz target's input for those streams: the byte sizes of the subject
// and the body (u32, little-endian), then the three.
std::string messageFuzzInput(const std::string& subject, const std::u16string& body, const std::u16string& address);

// Lower-case hexadecimal of the bytes, as the Perl helpers of the tests
// print and read them.
std::string hexOf(const unsigned char* bytes, size_t size);
// The streams of `nodes` as storage_lite_message.pl reads them, one line
// each (the names of messages are ASCII).
std::string streamListing(const std::vector<CompoundNode>& nodes, const std::string& prefix = "");

#endif  // MSG_TESTS_MESSAGE_BUILDER_H
