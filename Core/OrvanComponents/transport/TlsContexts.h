// The TLS contexts of the process, one for each side of a connection, each
// made on first need and made again when the settings it was made from
// change (sessions made before keep the context they were made on). Both
// speak TLS 1.3 only and issue no session tickets: connections live long,
// and each makes a hand-shake of its own.
//
// The server's context shows the server's identity (ServerIdentity.h). The
// client's verifies the server's certificate chain against the certificate
// authorities of "TrustedCertificatesFile", for the name or address the
// client connects to, when that setting is made; without it, it verifies
// no chain, and the client pins each server's certificate instead
// (KnownServers.h). Either way the hand-shake proves that the server holds
// the key of the certificate it shows.

#ifndef TLS_CONTEXTS_H
#define TLS_CONTEXTS_H

#include <memory>

struct ssl_ctx_st;

typedef std::shared_ptr<ssl_ctx_st> tTlsContext;

// The server's context; null, with the error recorded (89, 91), when the
// library or the identity cannot be had.
tTlsContext tlsServerContext();
// The client's context and whether it verifies chains (*verifies); null,
// with the error recorded (89, or 90 for an authorities file that cannot
// be read), when it cannot be had.
tTlsContext tlsClientContext(bool* verifies);

#endif  // TLS_CONTEXTS_H
