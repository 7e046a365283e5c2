// The process's TLS contexts (TlsContexts.h).

#include "transport/TlsContexts.h"

#include <mutex>
#include <string>

#include "CXString.h"
#include "OrvanComponentsErrors.h"
#include "transport/ServerIdentity.h"
#include "transport/TlsSession.h"
#include "transport/TransportPreferences.h"
#include "transport/opensslLibraries.h"
#include "uerErrors.h"

namespace {

// TLS 1.3's AES-GCM suites first: processors with AES instructions encrypt
// them fastest.
constexpr char kCipherSuites[] = "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256";

// The library's buffer of records read ahead: eight full records and their
// overheads. One receive takes what room the buffer has behind a record
// still in part, so that with four the receives took 32 KiB on average
// and 1.7 times as many were made as in the clear.
constexpr size_t kRecordReadBuffer = 8 * (SSL3_RT_MAX_PLAIN_LENGTH + SSL3_RT_MAX_ENCRYPTED_OVERHEAD);

// One side's context and the settings it was made from. Never destroyed:
// the library's own clean-up at exit may run before static destructors.
struct tCachedContext {
  std::mutex lock;
  std::string settings;
  tTlsContext context;
  bool verifies = false;
};

const tOpenSSLCalls* callsOrError() {
  CXString why;
  const tOpenSSLCalls* const calls = opensslCalls(&why);
  if (!calls) uerNoErrorParam(kcomsErrTlsFailed, &why);
  return calls;
}

int contextFailed(const tOpenSSLCalls* calls, int number, const char* fallback) {
  CXString reason(tlsLibraryReason(calls, fallback).c_str());
  return uerNoErrorParam(number, &reason);
}

// A TLS 1.3 context of the method's side, owned by the pointer.
tTlsContext newContext(const tOpenSSLCalls* calls, const SSL_METHOD* method) {
  SSL_CTX* const made = calls->SSL_CTX_new(method);
  if (!made) {
    contextFailed(calls, kcomsErrTlsFailed, "no TLS context");
    return nullptr;
  }
  tTlsContext context(made, calls->SSL_CTX_free);
  const bool set = calls->SSL_CTX_ctrl(made, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_3_VERSION, nullptr) == 1 &&
                   calls->SSL_CTX_set_ciphersuites(made, kCipherSuites) == 1 &&
                   calls->SSL_CTX_set_num_tickets(made, 0) == 1;
  calls->SSL_CTX_set_options(made, SSL_OP_NO_TICKET);
  // Records are written from the channel's own buffers, which may move
  // between the writes of one record.
  calls->SSL_CTX_ctrl(made, SSL_CTRL_MODE, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER, nullptr);
  // Records are read ahead into a buffer of several, which the channel
  // receives into straight from the socket: one receive takes as much as
  // one into the session's buffer did, and no record is read in two
  // pieces (its header, then its body).
  calls->SSL_CTX_ctrl(made, SSL_CTRL_SET_READ_AHEAD, 1, nullptr);
  calls->SSL_CTX_set_default_read_buffer_len(made, kRecordReadBuffer);
  if (!set) {
    contextFailed(calls, kcomsErrTlsFailed, "TLS 1.3 cannot be set up");
    return nullptr;
  }
  return context;
}

tTlsContext makeServerContext(const tOpenSSLCalls* calls) {
  CServerIdentity identity(calls);
  if (!identity.load()) return nullptr;
  tTlsContext context = newContext(calls, calls->TLS_server_method());
  if (!context) return nullptr;
  if (calls->SSL_CTX_use_certificate(context.get(), identity.certificate()) != 1 ||
      calls->SSL_CTX_use_PrivateKey(context.get(), identity.key()) != 1 ||
      calls->SSL_CTX_check_private_key(context.get()) != 1) {
    CXString reason((identity.file() + ": " + tlsLibraryReason(calls, "the key is not the certificate's")).c_str());
    uerNoErrorParam(kcomsErrServerIdentity, &reason);
    return nullptr;
  }
  return context;
}

tTlsContext makeClientContext(const tOpenSSLCalls* calls, const std::string& authorities) {
  tTlsContext context = newContext(calls, calls->TLS_client_method());
  if (!context) return nullptr;
  if (authorities.empty()) {
    calls->SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
    return context;
  }
  if (calls->SSL_CTX_load_verify_locations(context.get(), authorities.c_str(), nullptr) != 1) {
    CXString reason((authorities + ": " + tlsLibraryReason(calls, "no certificates")).c_str());
    uerNoErrorParam(kcomsErrServerNotTrusted, &reason);
    return nullptr;
  }
  calls->SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
  return context;
}

}  // namespace

tTlsContext tlsServerContext() {
  static tCachedContext& cache = *new tCachedContext;
  const tOpenSSLCalls* const calls = callsOrError();
  if (!calls) return nullptr;
  const std::string settings =
      transportServerCertificateFile().getUTF8String() + "\n" + transportServerPrivateKeyFile().getUTF8String();
  std::lock_guard<std::mutex> guard(cache.lock);
  if (!cache.context || cache.settings != settings) {
    tTlsContext made = makeServerContext(calls);
    if (!made) return nullptr;
    cache.context = made;
    cache.settings = settings;
  }
  return cache.context;
}

tTlsContext tlsClientContext(bool* verifies) {
  static tCachedContext& cache = *new tCachedContext;
  *verifies = false;
  const tOpenSSLCalls* const calls = callsOrError();
  if (!calls) return nullptr;
  const std::string authorities = transportTrustedCertificatesFile().getUTF8String();
  std::lock_guard<std::mutex> guard(cache.lock);
  if (!cache.context || cache.settings != authorities) {
    tTlsContext made = makeClientContext(calls, authorities);
    if (!made) return nullptr;
    cache.context = made;
    cache.settings = authorities;
    cache.verifies = !authorities.empty();
  }
  *verifies = cache.verifies;
  return cache.context;
}
