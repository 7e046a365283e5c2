// The TLS record layer of one connection (TlsSession.h), over two memory
// BIOs: one the channel fills with what arrived, one it empties into the
// socket.

#include "transport/TlsSession.h"

#include <new>

#include "CXString.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "transport/opensslLibraries.h"
#include "uerErrors.h"

namespace {

// The most plain text one read takes out of the library.
constexpr u32 kPlainStep = 16 * 1024;

}  // namespace

std::string tlsLibraryReason(const tOpenSSLCalls* calls, const char* fallback) {
  std::string reason;
  while (const unsigned long code = calls->ERR_get_error()) {
    char text[256] = {};
    calls->ERR_error_string_n(code, text, sizeof text);
    if (!reason.empty()) reason += "; ";
    reason += text;
  }
  return reason.empty() ? std::string(fallback) : reason;
}

std::unique_ptr<CTlsSession> CTlsSession::newSession(ssl_ctx_st* context, tRole role, const std::string& serverName) {
  CXString why;
  const tOpenSSLCalls* const calls = opensslCalls(&why);
  if (!calls) {
    uerNoErrorParam(kcomsErrTlsFailed, &why);
    return nullptr;
  }
  calls->ERR_clear_error();
  SSL* const ssl = calls->SSL_new(context);
  BIO* const in = ssl ? calls->BIO_new(calls->BIO_s_mem()) : nullptr;
  BIO* const out = in ? calls->BIO_new(calls->BIO_s_mem()) : nullptr;
  if (!out) {
    if (in) calls->BIO_free(in);
    if (ssl) calls->SSL_free(ssl);
    CXString reason(tlsLibraryReason(calls, "no memory for a TLS session").c_str());
    uerNoErrorParam(kcomsErrTlsFailed, &reason);
    return nullptr;
  }
  // An empty input BIO means "more to come", not the peer's end.
  calls->BIO_ctrl(in, BIO_C_SET_BUF_MEM_EOF_RETURN, -1, nullptr);
  calls->SSL_set_bio(ssl, in, out);
  bool named = true;
  if (role == kClient) {
    calls->SSL_set_connect_state(ssl);
    if (!serverName.empty()) {
      X509_VERIFY_PARAM* const check = calls->SSL_get0_param(ssl);
      // A numeric address is checked against the certificate's addresses,
      // a name against its names; only a name goes out as the server name.
      named = calls->X509_VERIFY_PARAM_set1_ip_asc(check, serverName.c_str()) == 1 ||
              (calls->X509_VERIFY_PARAM_set1_host(check, serverName.c_str(), 0) == 1 &&
               calls->SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                               const_cast<char*>(serverName.c_str())) == 1);
    }
  } else {
    calls->SSL_set_accept_state(ssl);
  }
  std::unique_ptr<CTlsSession> made(new (std::nothrow) CTlsSession(calls, ssl, in, out));
  if (!made) {
    calls->SSL_free(ssl);
    uerNoError(kcomsErrOutOfMemory);
    return nullptr;
  }
  if (!named) {
    CXString reason(("the server name " + serverName + " cannot be checked").c_str());
    uerNoErrorParam(kcomsErrTlsFailed, &reason);
    return nullptr;
  }
  return made;
}

CTlsSession::CTlsSession(const tOpenSSLCalls* calls, ssl_st* ssl, bio_st* in, bio_st* out)
    : m_calls(calls), m_ssl(ssl), m_in(in), m_out(out) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CTlsSession::~CTlsSession() {
  m_calls->SSL_free(m_ssl);
  decreaseModuleUsage(__FILE__, __LINE__);
}

int CTlsSession::failed_locked(int result, int number) {
  const int kind = m_calls->SSL_get_error(m_ssl, result);
  const char* fallback =
      kind == SSL_ERROR_ZERO_RETURN ? "the peer closed the connection" : "the peer broke the protocol";
  CXString reason(tlsLibraryReason(m_calls, fallback).c_str());
  return uerNoErrorParam(number, &reason);
}

int CTlsSession::receive(const unsigned char* bytes, u32 length) {
  if (length == 0) return 1;
  std::lock_guard<std::mutex> guard(m_lock);
  return m_calls->BIO_write(m_in, bytes, int(length)) == int(length) ? 1 : uerNoError(kcomsErrOutOfMemory);
}

int CTlsSession::handshake(bool* done) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_calls->ERR_clear_error();
  const int result = m_calls->SSL_do_handshake(m_ssl);
  *done = result == 1;
  if (result == 1) return 1;
  const int kind = m_calls->SSL_get_error(m_ssl, result);
  if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) return 1;
  return failed_locked(result, kcomsErrTlsFailed);
}

bool CTlsSession::established() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_calls->SSL_is_init_finished(m_ssl) == 1;
}

int CTlsSession::decrypt(std::vector<unsigned char>* plain, bool* closed) {
  if (closed) *closed = false;
  std::lock_guard<std::mutex> guard(m_lock);
  m_calls->ERR_clear_error();
  // Read in steps into a buffer of the call's own: a vector grown ahead
  // of the library's read would be cleared for nothing.
  unsigned char step[kPlainStep];
  for (;;) {
    size_t got = 0;
    const int result = m_calls->SSL_read_ex(m_ssl, step, sizeof step, &got);
    if (result == 1) {
      try {
        plain->insert(plain->end(), step, step + got);
      } catch (const std::bad_alloc&) {
        return uerNoError(kcomsErrOutOfMemory);
      }
      continue;
    }
    const int kind = m_calls->SSL_get_error(m_ssl, result);
    if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) return 1;
    if (kind == SSL_ERROR_ZERO_RETURN && closed) {
      *closed = true;
      return 1;
    }
    return failed_locked(result, kcomsErrMalformedMessage);
  }
}

int CTlsSession::decryptInto(unsigned char* buffer, u32 room, u32* got) {
  *got = 0;
  std::lock_guard<std::mutex> guard(m_lock);
  m_calls->ERR_clear_error();
  while (*got < room) {
    size_t read = 0;
    const int result = m_calls->SSL_read_ex(m_ssl, buffer + *got, room - *got, &read);
    if (result == 1) {
      *got += u32(read);
      continue;
    }
    const int kind = m_calls->SSL_get_error(m_ssl, result);
    if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE || kind == SSL_ERROR_ZERO_RETURN) return 1;
    return failed_locked(result, kcomsErrMalformedMessage);
  }
  return 1;
}

int CTlsSession::drain_locked(std::vector<unsigned char>* cipher) {
  const size_t pending = m_calls->BIO_ctrl_pending(m_out);
  if (pending == 0) return 1;
  const size_t held = cipher->size();
  try {
    cipher->resize(held + pending);
  } catch (const std::bad_alloc&) {
    return uerNoError(kcomsErrOutOfMemory);
  }
  const int read = m_calls->BIO_read(m_out, cipher->data() + held, int(pending));
  cipher->resize(held + size_t(read > 0 ? read : 0));
  return 1;
}

int CTlsSession::encrypt(const unsigned char* bytes, u32 length, std::vector<unsigned char>* cipher) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_calls->ERR_clear_error();
  if (!drain_locked(cipher)) return 0;
  while (length > 0) {
    size_t written = 0;
    const int result = m_calls->SSL_write_ex(m_ssl, bytes, length, &written);
    if (result != 1) return failed_locked(result, kcomsErrMalformedMessage);
    bytes += written;
    length -= u32(written);
  }
  return drain_locked(cipher);
}

int CTlsSession::takeOutgoing(std::vector<unsigned char>* cipher) {
  std::lock_guard<std::mutex> guard(m_lock);
  return drain_locked(cipher);
}

bool CTlsSession::hasOutgoing() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_calls->BIO_ctrl_pending(m_out) > 0;
}

std::string CTlsSession::peerFingerprint() {
  std::lock_guard<std::mutex> guard(m_lock);
  X509* const certificate = m_calls->SSL_get1_peer_certificate(m_ssl);
  if (!certificate) return std::string();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  std::string hex;
  if (m_calls->X509_digest(certificate, m_calls->EVP_sha256(), digest, &size) == 1) {
    static const char kDigits[] = "0123456789abcdef";
    for (unsigned index = 0; index < size; ++index) {
      hex += kDigits[digest[index] >> 4];
      hex += kDigits[digest[index] & 15];
    }
  }
  m_calls->X509_free(certificate);
  return hex;
}

bool CTlsSession::peerVerified(std::string* reason) {
  std::lock_guard<std::mutex> guard(m_lock);
  const long result = m_calls->SSL_get_verify_result(m_ssl);
  if (result == X509_V_OK) return true;
  if (reason) *reason = m_calls->X509_verify_cert_error_string(result);
  return false;
}
