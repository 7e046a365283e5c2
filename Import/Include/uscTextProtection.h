// Reversible protection of passwords and other secret texts that the system
// keeps in packs and files (user information, catalog connection data, URL
// asset references), and a string hash.
//
// This is obfuscation, not encryption: anyone who has the library, or the
// setting below, can undo it. It keeps secrets from being read at a glance
// in a pack, a file or a network trace, nothing more.
//
// Protected text: the plain block (a marker byte, the text's length as a
// big-endian 32-bit number, the text, zero padding to a multiple of 9
// bytes) is mixed with a keystream drawn from the variant number and the
// setting's key and constants, then each 9-byte block is scrambled into 10
// bytes. A text of n bytes becomes 10 * ceil((n + 5) / 9) bytes. Protecting
// and unprotecting must use the same variant and the same setting.
//
// The setting: the text value kprefTextProtectionKey in the common
// preferences (CPrefs.h), "<key> <multiplier> <increment> <password
// variant>" in hexadecimal digits: a 16-byte key (32 digits) and three
// 32-bit numbers (8 digits each). Absent or malformed, the built-in default
// kprefTextProtectionDefault applies. Changing it makes every text
// protected with it before unreadable.
//
// Two kinds of texts use it. Texts that go to another installation (a
// user's password sent to a server) are protected with the setting as it
// is, which both sides share (uscEncryptText, uscPutEncryptedPassword).
// Texts that this installation stores in its files (the mirroring password
// of a catalog's description file, the server passwords remembered in
// catalog references) are protected with the installation's own key in
// place of the setting's 16 key bytes (uscProtectStoredText,
// uscPutStoredPassword): a random key made by the first process that
// stores such a text and kept, mode 0600, in the file that the common
// setting kprefInstallationKeyFileKey names, by default "installation.key"
// beside the preferences' registry file in the application's private data
// folder (var, or var-server in a server; ospGetRegistryPath). Another
// installation that is to read such files needs a copy of that key file.
// The readers (uscDecryptText, uscGetDecryptedPassword) take both kinds: a
// text that opens as protected with the installation's key is read with
// it, any other with the setting, as texts stored before the installation
// had its own key were.

#ifndef USC_TEXT_PROTECTION_H
#define USC_TEXT_PROTECTION_H

#include "OrvanTypes.h"

class CXString;
class IPack;

inline constexpr char kprefTextProtectionKey[] = "com.orvan.velmora.security.text_protection";
inline constexpr char kprefTextProtectionDefault[] =
    "6b1f3ad95c0e8724e1b3907a4dc25f18 0019660d 3c6ef35f 4f72766e";
inline constexpr char kprefInstallationKeyFileKey[] = "com.orvan.velmora.security.installation_key_file";

// The kind of uscHashString: the MD5 digest in lower-case hexadecimal.
inline constexpr int kuscHashMD5 = 0x5F2B06A5;

extern "C" {

// The length of the protected form of `length` bytes.
u32 uscProtectedLength(u32 length);

// Protects `length` bytes of `data` into the handle `out`, which is resized
// to the protected length (its lock state is kept). 1 on success; memory
// errors of ommMemory.h, error 1003 for a negative length.
int uscEncryptText(int variant, const void* data, int length, unsigned char** out);
// uscEncryptText with the installation's own key, made first when there is
// none; fails with the key file's error when it cannot be made or read.
int uscProtectStoredText(int variant, const void* data, int length, unsigned char** out);
// Unprotects the handle `in` into `out`, with the installation's key or the
// setting: *size gives the room in `out` and
// receives the text's length. Fails with error 1003, leaving *size and
// `out` as they were, when `in` is shorter than one 10-byte block or when
// the length it carries is negative, larger than its blocks hold, or larger
// than *size.
int uscDecryptText(int variant, unsigned char** in, char* out, int* size);

// Stores `password` (at most 255 UTF-16 units, else error 1003) under `key`
// of the record pack, protected with the setting's password variant, as a
// byte array of its units in big-endian order.
int uscPutEncryptedPassword(IPack* pack, unsigned key, CXString* password);
// uscPutEncryptedPassword with the installation's own key, made first when
// there is none; fails with the key file's error when it cannot be made or
// read, and stores nothing then.
int uscPutStoredPassword(IPack* pack, unsigned key, CXString* password);
// Reads back what uscPutEncryptedPassword or uscPutStoredPassword stored. When the pack has no
// `key`, returns 1 and leaves *password as it is.
int uscGetDecryptedPassword(IPack* pack, unsigned key, CXString* password);

// An older scrambling of a NUL-terminated text into printable characters of
// the same length; `size` must be at least the text's length plus 1 (else
// error 1003 and 0). It cannot be undone. No part of the system uses it.
int uscEncryptPassword(const char* password, char* out, int size);

// For kind kuscHashMD5 the lower-case hexadecimal MD5 digest of the text's
// UTF-8 bytes, and 1; any other kind is error 51012 and 0. `unused` has no
// effect.
int uscHashString(const CXString& text, int kind, int unused, CXString* hash);

}  // extern "C"

#endif  // USC_TEXT_PROTECTION_H
