// The message kinds and pack keys of the transport's own messages
// (Core/OrvanComponents/doc/transport_messages.md describes them).

#ifndef MESSAGE_CODES_H
#define MESSAGE_CODES_H

#include "FourCharCode.h"

// Every message pack's kind.
inline constexpr u32 kmsgKindKey = "cMID"_4cc;
// The target ID a message names.
inline constexpr u32 kmsgTargetIDKey = "cTID"_4cc;
// The serial number of a call that wants a reply, and of its reply.
inline constexpr u32 kmsgSerialKey = "Ser#"_4cc;
// The sender's protocol version.
inline constexpr u32 kmsgVersionKey = "Vers"_4cc;

// An object message to a target: {'cMID' 'ObMs', 'Ser#' when a reply is
// wanted, 'Vers', 'cTID', 'MsID' the sink's message code, 'MsDT' its data,
// 'TaID' the caller's own sink, '?Dat' and '?Tar' what the reply is to
// carry, 'LonT' a long task}.
inline constexpr u32 kmsgObjectMessage = "ObMs"_4cc;
inline constexpr u32 kmsgMessageCodeKey = "MsID"_4cc;
inline constexpr u32 kmsgDataKey = "MsDT"_4cc;
inline constexpr u32 kmsgCallbackTargetKey = "TaID"_4cc;
inline constexpr u32 kmsgWantsDataKey = "?Dat"_4cc;
inline constexpr u32 kmsgWantsTargetKey = "?Tar"_4cc;
inline constexpr u32 kmsgLongTaskKey = "LonT"_4cc;
// A client connects to a server object; the event pump stamps the
// client's address as 'RAdr'.
inline constexpr u32 kmsgConnectRequest = "soRQ"_4cc;
inline constexpr u32 kmsgRemoteAddressKey = "RAdr"_4cc;
// An HTTP request read from the server port: {'cMID' 'HTRQ', 'HTxt' the
// request's head and body as they came, 'HCon' the number of its
// connection, 'HSeq' its place among the connection's requests, from 1}
// (PackFrameReader.h); its answer is {'HTxt' the answer's bytes}, both
// 'HTxt' items of type 'text'.
inline constexpr u32 kmsgHTTPRequest = "HTRQ"_4cc;
inline constexpr u32 kmsgHTTPTextKey = "HTxt"_4cc;
inline constexpr u32 kmsgHTTPTextType = "text"_4cc;
inline constexpr u32 kmsgHTTPConnectionKey = "HCon"_4cc;
inline constexpr u32 kmsgHTTPSequenceKey = "HSeq"_4cc;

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
