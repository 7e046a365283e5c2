// The message kinds and pack keys of the transport's own messages
// (Core/OrvanComponents/doc/transport_messages.md describes them).

#ifndef MESSAGE_CODES_H
#define MESSAGE_CODES_H

#include "FourCharCode.h"

// Every message pack's kind.
inline constexpr u32 kmsgKindKey = "cMID"_4cc;
// The target ID a message names.
inline constexpr u32 kmsgTargetIDKey = "cTID"_4cc;

// A peer closes the connection: {'cMID' 'Quit'}.
inline constexpr u32 kmsgQuit = "Quit"_4cc;
// A proxy has gone; the peer frees its target: {'cMID' 'FrTa', 'cTID'}.
inline constexpr u32 kmsgFreeTarget = "FrTa"_4cc;
// The replies: an error, a connection's acknowledgement, an object
// message's reply.
inline constexpr u32 kmsgErrorReply = "erri"_4cc;
inline constexpr u32 kmsgConnectReply = "soAK"_4cc;
inline constexpr u32 kmsgObjectReply = "OMRe"_4cc;

#endif  // MESSAGE_CODES_H
