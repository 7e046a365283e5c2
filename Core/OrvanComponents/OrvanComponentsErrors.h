// The error numbers of OrvanComponents, raised with uerNoError (uerErrors.h)
// under this module's name; their texts are the module's resources. The
// base library's numbers (1000 and up) pass through unchanged.

#ifndef ORVAN_COMPONENTS_ERRORS_H
#define ORVAN_COMPONENTS_ERRORS_H

// A file cannot be opened (parameter: the path).
constexpr int kcomsErrCannotOpen = 3;
// A pack template entry that cannot be stored (a nested pack, an unknown type).
constexpr int kcomsErrUnsupportedTemplateItem = 4;
// An object that is initialised once was initialised again.
constexpr int kcomsErrAlreadyInitialised = 5;
// A progress client was sent a method it does not know.
constexpr int kcomsErrUnknownProgressMethod = 9;
// An invalid argument, or a position or size outside the allowed range; a
// missing argument.
constexpr int kcomsErrInvalidArgument = 10;
// An invalid argument or object state (a query without a table name, a
// condition of another kind, a list position outside the list, a byte
// operation a channel's type does not allow), or a buffer too small for a
// pack's hexadecimal form.
constexpr int kcomsErrInvalidState = 11;
// Hexadecimal text of odd length or with a character that is no hexadecimal
// digit.
constexpr int kcomsErrMalformedHex = 12;
// A new object does not answer the expected interface, or a protocol is
// asked for a service it does not offer.
constexpr int kcomsErrNoInterface = 13;
// An object cannot be created.
constexpr int kcomsErrCannotCreate = 14;
// Reading failed (native error: the system's error number, 0 at the end of a
// file).
constexpr int kcomsErrReadFailed = 15;
// Writing failed (native error: the system's), or the stream is not
// writable.
constexpr int kcomsErrWriteFailed = 16;
// Seeking, sizing or truncating failed.
constexpr int kcomsErrSeekFailed = 17;
// The operation needs contents that the object does not have, or a
// sub-stream has no base stream; a thread could not be started.
constexpr int kcomsErrNoContents = 19;
constexpr int kcomsErrThreadNotStarted = 19;
// A channel has no address, or an object is used before its init.
constexpr int kcomsErrNoAddress = 21;
constexpr int kcomsErrNotInitialised = 21;
// An address text with a bad port.
constexpr int kcomsErrBadPort = 22;
// A connection could not be made (native error: the system's; parameter:
// the host).
constexpr int kcomsErrConnectFailed = 23;
// A socket call failed (native error: the system's).
constexpr int kcomsErrSocketFailed = 24;
// A frame, compressed chunk or HTTP request head from the peer is larger
// than this process accepts.
constexpr int kcomsErrFrameTooLarge = 25;
// A frame, compressed chunk or pack from the peer is malformed.
constexpr int kcomsErrMalformedMessage = 26;
// A lock could not be taken.
constexpr int kcomsErrLockFailed = 30;
// A component could not be created by its class ID.
constexpr int kcomsErrCannotCreateByClassID = 32;
// A host name could not be resolved (parameter: the host).
constexpr int kcomsErrUnknownHost = 35;
// A message of a kind the transport does not know.
constexpr int kcomsErrUnknownMessageKind = 37;
// A service thread of the connection manager could not be started.
constexpr int kcomsErrCannotStartThread = 70;
// A pack is too large to go out as one datagram.
constexpr int kcomsErrDatagramTooLarge = 71;
// No answer came to a connection request in time (parameter: the
// address).
constexpr int kcomsErrNoConnectReply = 76;
// A remote call failed on the other side without saying why.
constexpr int kcomsErrUnknownRemoteError = 77;
// No reply came to a remote call: its time ran out or the connection went.
constexpr int kcomsErrNoReply = 78;
// A remote call's reply object offers no message sink, or the reply target
// cannot be made.
constexpr int kcomsErrNoMessageSink = 80;
// No target has the ID a call names.
constexpr int kcomsErrUnknownTarget = 81;
// A pack cannot be sent: its channel has been closed.
constexpr int kcomsErrChannelClosed = 84;
// The server is too old for this program.
constexpr int kcomsErrServerTooOld = 85;
// A request whose connection has no logged-in user is refused, and so is a
// login without a user, or with a name or password the server refuses.
constexpr int kcomsErrNotLoggedIn = 86;
// The server has no object of the class a client asks for.
constexpr int kcomsErrNoServerObject = 87;
// The server shows another certificate than the one the known-servers
// file holds for its address (parameter: the address and the file).
constexpr int kcomsErrServerCertificateChanged = 88;
// The encrypted connection could not be set up, or the TLS library cannot
// be had (parameter: the reason).
constexpr int kcomsErrTlsFailed = 89;
// The server's certificate is not one the trusted certificate authorities
// vouch for, for the name the client used (parameter: the reason).
constexpr int kcomsErrServerNotTrusted = 90;
// The server's key and certificate cannot be read or made (parameter: the
// file and the reason).
constexpr int kcomsErrServerIdentity = 91;
// The server holds as many partly received messages as it may: the
// connection that would exceed its budget is closed.
constexpr int kcomsErrIncomingBudgetSpent = 92;
// The peer does not speak TLS where it must.
constexpr int kcomsErrNotEncrypted = 93;
// A login holds as many objects on the server as the server's
// configuration allows (parameter: the bound).
constexpr int kcomsErrLoginHoldsTooManyItems = 120;
// A connection has as many requests waiting to be served as the server's
// configuration allows (parameter: the bound).
constexpr int kcomsErrTooManyPendingRequests = 121;

// The base library's number for exhausted memory, raised here when an object
// made on the way (a query read from a pack, a part) cannot be allocated.
constexpr int kcomsErrOutOfMemory = 1000;

#endif  // ORVAN_COMPONENTS_ERRORS_H
