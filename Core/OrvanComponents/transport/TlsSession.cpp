// The TLS record layer of one connection (TlsSession.h), over one BIO of
// the session's own: its reads take the session's buffer of what arrived,
// which the channel fills, and once that is empty receive through the
// channel straight into the library's own record buffer, and its
// writes append the records to the bytes the channel sends, so that no
// record is copied through a memory BIO on either way.

#include "transport/TlsSession.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CXString.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "transport/opensslLibraries.h"
#include "uerErrors.h"

namespace {

// The most plain text one read takes out of the library.
constexpr u32 kPlainStep = 16 * 1024;
// The least room the input buffer is made with.
constexpr size_t kLeastInputRoom = 64 * 1024;

}  // namespace

// The session's BIO method: reads of the session's buffer ("try again"
// when it holds nothing: more is to come), writes appended to the bytes
// for the peer, and the counts of either.
struct tTlsRecords {
  static const tOpenSSLCalls* calls;

  static CTlsSession* sessionOf(BIO* bio) { return static_cast<CTlsSession*>(calls->BIO_get_data(bio)); }

  static int readKept(BIO* bio, char* into, size_t length, size_t* read) {
    CTlsSession* const session = sessionOf(bio);
    calls->BIO_clear_flags(bio, BIO_FLAGS_RWS | BIO_FLAGS_SHOULD_RETRY);
    if (session && session->readInput(into, length, read)) return 1;
    calls->BIO_set_flags(bio, BIO_FLAGS_READ | BIO_FLAGS_SHOULD_RETRY);
    *read = 0;
    return 0;
  }

  static int writeOut(BIO* bio, const char* bytes, size_t length, size_t* written) {
    CTlsSession* const session = sessionOf(bio);
    calls->BIO_clear_flags(bio, BIO_FLAGS_RWS | BIO_FLAGS_SHOULD_RETRY);
    *written = 0;
    if (!session || !session->writeOutput(bytes, length)) return 0;
    *written = length;
    return 1;
  }

  static long answer(BIO* bio, int command, long, void*) {
    CTlsSession* const session = sessionOf(bio);
    switch (command) {
      case BIO_CTRL_PENDING:
        return session ? long(session->inputKept()) : 0;
      case BIO_CTRL_WPENDING:
        return session ? long(session->m_outgoing.size()) : 0;
      case BIO_CTRL_FLUSH:
        return 1;
      default:
        return 0;
    }
  }

  // Made once for the process, on the first session.
  static BIO_METHOD* method(const tOpenSSLCalls* with) {
    static BIO_METHOD* const made = [with] {
      calls = with;
      BIO_METHOD* const made = with->BIO_meth_new(with->BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "TLS records");
      if (made && (with->BIO_meth_set_read_ex(made, readKept) != 1 ||
                   with->BIO_meth_set_write_ex(made, writeOut) != 1 || with->BIO_meth_set_ctrl(made, answer) != 1)) {
        return static_cast<BIO_METHOD*>(nullptr);
      }
      return made;
    }();
    return made;
  }
};

const tOpenSSLCalls* tTlsRecords::calls = nullptr;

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
  BIO_METHOD* const records = tTlsRecords::method(calls);
  BIO* const bio = ssl && records ? calls->BIO_new(records) : nullptr;
  if (!bio) {
    if (ssl) calls->SSL_free(ssl);
    CXString reason(tlsLibraryReason(calls, "no memory for a TLS session").c_str());
    uerNoErrorParam(kcomsErrTlsFailed, &reason);
    return nullptr;
  }
  calls->BIO_set_init(bio, 1);
  // One BIO both ways: the session takes the one reference for both.
  calls->SSL_set_bio(ssl, bio, bio);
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
  std::unique_ptr<CTlsSession> made(new (std::nothrow) CTlsSession(calls, ssl));
  if (!made) {
    calls->SSL_free(ssl);
    uerNoError(kcomsErrOutOfMemory);
    return nullptr;
  }
  calls->BIO_set_data(bio, made.get());
  if (!named) {
    CXString reason(("the server name " + serverName + " cannot be checked").c_str());
    uerNoErrorParam(kcomsErrTlsFailed, &reason);
    return nullptr;
  }
  return made;
}

CTlsSession::CTlsSession(const tOpenSSLCalls* calls, ssl_st* ssl) : m_calls(calls), m_ssl(ssl) {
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
  if (!makeInputRoom_locked(length)) return 0;
  std::memcpy(m_input.get() + m_inputEnd, bytes, length);
  m_inputEnd += length;
  return 1;
}

int CTlsSession::receiveRoom(u32 least, unsigned char** into, u32* room) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!makeInputRoom_locked(least)) return 0;
  *into = m_input.get() + m_inputEnd;
  *room = u32(std::min<size_t>(m_inputSize - m_inputEnd, 0xFFFFFFFFu));
  return 1;
}

void CTlsSession::received(u32 count) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_inputEnd = std::min(m_inputEnd + count, m_inputSize);
}

int CTlsSession::makeInputRoom_locked(size_t least) {
  // What the library read is gone: the kept bytes move to the front.
  if (m_inputStart > 0) {
    std::memmove(m_input.get(), m_input.get() + m_inputStart, inputKept());
    m_inputEnd -= m_inputStart;
    m_inputStart = 0;
  }
  if (m_inputSize - m_inputEnd >= least) return 1;
  const size_t size = std::max(m_inputEnd + least, std::max(kLeastInputRoom, 2 * m_inputEnd));
  std::unique_ptr<unsigned char[]> grown(new (std::nothrow) unsigned char[size]);
  if (!grown) return uerNoError(kcomsErrOutOfMemory);
  if (m_inputEnd) std::memcpy(grown.get(), m_input.get(), m_inputEnd);
  m_input = std::move(grown);
  m_inputSize = size;
  return 1;
}

bool CTlsSession::readInput(char* into, size_t length, size_t* read) {
  const size_t count = std::min(length, inputKept());
  if (count == 0) return receiveDirect(into, length, read);
  std::memcpy(into, m_input.get() + m_inputStart, count);
  m_inputStart += count;
  *read = count;
  return true;
}

bool CTlsSession::receiveDirect(char* into, size_t length, size_t* read) {
  const tReceive* const receive = m_receive;
  // One receive a call: the library asks again once it decrypted these.
  m_receive = nullptr;
  u32 got = 0;
  if (!receive || length == 0) return false;
  if (!(*receive)(reinterpret_cast<unsigned char*>(into), u32(std::min<size_t>(length, 0xFFFFFFFFu)), &got)) {
    m_receiveFailed = true;
    return false;
  }
  *read = got;
  return got > 0;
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

int CTlsSession::decryptInto(unsigned char* buffer, u32 room, u32* got, const tReceive* receive) {
  *got = 0;
  std::lock_guard<std::mutex> guard(m_lock);
  m_calls->ERR_clear_error();
  m_receive = receive;
  m_receiveFailed = false;
  const int decrypted = decryptInto_locked(buffer, room, got);
  m_receive = nullptr;
  return decrypted;
}

int CTlsSession::decryptInto_locked(unsigned char* buffer, u32 room, u32* got) {
  while (*got < room) {
    size_t read = 0;
    const int result = m_calls->SSL_read_ex(m_ssl, buffer + *got, room - *got, &read);
    if (result == 1) {
      *got += u32(read);
      continue;
    }
    // The socket's failure is recorded by the receive that met it.
    if (m_receiveFailed) return 0;
    const int kind = m_calls->SSL_get_error(m_ssl, result);
    if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE || kind == SSL_ERROR_ZERO_RETURN) return 1;
    return failed_locked(result, kcomsErrMalformedMessage);
  }
  return 1;
}

bool CTlsSession::writeOutput(const char* bytes, size_t length) {
  try {
    m_sink->insert(m_sink->end(), bytes, bytes + length);
  } catch (const std::bad_alloc&) {
    m_sinkFull = true;
    return false;
  }
  return true;
}

int CTlsSession::drain_locked(std::vector<unsigned char>* cipher) {
  if (m_outgoing.empty()) return 1;
  try {
    if (cipher->empty()) {
      cipher->swap(m_outgoing);
    } else {
      cipher->insert(cipher->end(), m_outgoing.begin(), m_outgoing.end());
    }
  } catch (const std::bad_alloc&) {
    return uerNoError(kcomsErrOutOfMemory);
  }
  m_outgoing.clear();
  return 1;
}

int CTlsSession::encrypt(const unsigned char* bytes, u32 length, std::vector<unsigned char>* cipher) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_calls->ERR_clear_error();
  if (!drain_locked(cipher)) return 0;
  // The records go straight behind what the caller holds.
  m_sink = cipher;
  m_sinkFull = false;
  int result = 1;
  while (length > 0 && result == 1) {
    size_t written = 0;
    result = m_calls->SSL_write_ex(m_ssl, bytes, length, &written);
    bytes += written;
    length -= u32(written);
  }
  m_sink = &m_outgoing;
  if (m_sinkFull) return uerNoError(kcomsErrOutOfMemory);
  return result == 1 ? 1 : failed_locked(result, kcomsErrMalformedMessage);
}

int CTlsSession::takeOutgoing(std::vector<unsigned char>* cipher) {
  std::lock_guard<std::mutex> guard(m_lock);
  return drain_locked(cipher);
}

bool CTlsSession::hasOutgoing() {
  std::lock_guard<std::mutex> guard(m_lock);
  return !m_outgoing.empty();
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
