// OpenSSL 3 (libssl and libcrypto), loaded when the first encrypted
// connection is made rather than linked (libraryOnFirstUse.h): every
// process loads this module for its packs, and one that never connects
// never maps the two libraries. They are opened by the file names that
// Debian 12 ships, libssl.so.3 and libcrypto.so.3.
//
// What the headers write as macros over a control call (SSL_CTX_set_mode,
// BIO_set_mem_eof_return, ...) is called here through that control call
// with the macro's arguments.

#ifndef OPENSSL_LIBRARIES_H
#define OPENSSL_LIBRARIES_H

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/libraryOnFirstUse.h"

// The calls the transport makes, each with the library that exports it.
#define OPENSSL_CALLS(CALL)                   \
  CALL(crypto, BIO_new)                       \
  CALL(crypto, BIO_s_mem)                     \
  CALL(crypto, BIO_new_mem_buf)               \
  CALL(crypto, BIO_free)                      \
  CALL(crypto, BIO_ctrl)                      \
  CALL(crypto, BIO_get_new_index)             \
  CALL(crypto, BIO_meth_new)                  \
  CALL(crypto, BIO_meth_set_read_ex)          \
  CALL(crypto, BIO_meth_set_write_ex)         \
  CALL(crypto, BIO_meth_set_ctrl)             \
  CALL(crypto, BIO_set_data)                  \
  CALL(crypto, BIO_get_data)                  \
  CALL(crypto, BIO_set_init)                  \
  CALL(crypto, BIO_set_flags)                 \
  CALL(crypto, BIO_clear_flags)               \
  CALL(crypto, ERR_get_error)                 \
  CALL(crypto, ERR_error_string_n)            \
  CALL(crypto, ERR_clear_error)               \
  CALL(crypto, EVP_PKEY_Q_keygen)             \
  CALL(crypto, EVP_PKEY_free)                 \
  CALL(crypto, EVP_sha256)                    \
  CALL(crypto, X509_new)                      \
  CALL(crypto, X509_free)                     \
  CALL(crypto, X509_set_version)              \
  CALL(crypto, X509_get_serialNumber)         \
  CALL(crypto, ASN1_INTEGER_set_int64)        \
  CALL(crypto, X509_getm_notBefore)           \
  CALL(crypto, X509_getm_notAfter)            \
  CALL(crypto, X509_gmtime_adj)               \
  CALL(crypto, X509_set_pubkey)               \
  CALL(crypto, X509_get_subject_name)         \
  CALL(crypto, X509_NAME_add_entry_by_txt)    \
  CALL(crypto, X509_set_issuer_name)          \
  CALL(crypto, X509_sign)                     \
  CALL(crypto, X509_digest)                   \
  CALL(crypto, X509_verify_cert_error_string) \
  CALL(crypto, X509_VERIFY_PARAM_set1_host)   \
  CALL(crypto, X509_VERIFY_PARAM_set1_ip_asc) \
  CALL(crypto, PEM_write_bio_PrivateKey)      \
  CALL(crypto, PEM_write_bio_X509)            \
  CALL(crypto, PEM_read_bio_PrivateKey)       \
  CALL(crypto, PEM_read_bio_X509)             \
  CALL(crypto, RAND_bytes)                    \
  CALL(ssl, TLS_client_method)                \
  CALL(ssl, TLS_server_method)                \
  CALL(ssl, SSL_CTX_new)                      \
  CALL(ssl, SSL_CTX_free)                     \
  CALL(ssl, SSL_CTX_ctrl)                     \
  CALL(ssl, SSL_CTX_set_options)              \
  CALL(ssl, SSL_CTX_set_num_tickets)          \
  CALL(ssl, SSL_CTX_set_ciphersuites)         \
  CALL(ssl, SSL_CTX_set_default_read_buffer_len) \
  CALL(ssl, SSL_CTX_use_certificate)          \
  CALL(ssl, SSL_CTX_use_PrivateKey)           \
  CALL(ssl, SSL_CTX_check_private_key)        \
  CALL(ssl, SSL_CTX_load_verify_locations)    \
  CALL(ssl, SSL_CTX_set_verify)               \
  CALL(ssl, SSL_new)                          \
  CALL(ssl, SSL_free)                         \
  CALL(ssl, SSL_set_bio)                      \
  CALL(ssl, SSL_set_connect_state)            \
  CALL(ssl, SSL_set_accept_state)             \
  CALL(ssl, SSL_ctrl)                         \
  CALL(ssl, SSL_get0_param)                   \
  CALL(ssl, SSL_do_handshake)                 \
  CALL(ssl, SSL_is_init_finished)             \
  CALL(ssl, SSL_read_ex)                      \
  CALL(ssl, SSL_write_ex)                     \
  CALL(ssl, SSL_get_error)                    \
  CALL(ssl, SSL_get_verify_result)            \
  CALL(ssl, SSL_get1_peer_certificate)

// Pointers to the calls, typed as the headers declare them.
struct tOpenSSLCalls {
  OPENSSL_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null, every time,
// when a library or one of its calls cannot be had (the reason in *message
// when not null). Safe on any thread.
const tOpenSSLCalls* opensslCalls(CXString* message);

#endif  // OPENSSL_LIBRARIES_H
