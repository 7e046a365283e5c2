// The Java class com/orvan/velmora/utils/Encryption: the base library's
// reversible text protection (uscTextProtection.h) for the passwords that
// Java applications store.
//
// Anyone may protect a text; only the Java classes the installation names
// may read one back. They are listed, as dotted class names separated by
// commas or white space, in the text value kjcDecryptCallersKey of the
// common preferences (CPrefs.h); without it no class may. The frames of
// Encryption itself are passed over, so its helper methods read for the
// class that called them.

#ifndef VELMORAJC_ENCRYPTION_H
#define VELMORAJC_ENCRYPTION_H

inline constexpr char kjcDecryptCallersKey[] = "com.orvan.velmora.security.decrypt_callers";

#endif  // VELMORAJC_ENCRYPTION_H
