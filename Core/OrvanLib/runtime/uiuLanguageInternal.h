// Test hook of the process's language and locale; not exported.

#ifndef UIU_LANGUAGE_INTERNAL_H
#define UIU_LANGUAGE_INTERNAL_H

// Forgets the process's locale, which otherwise stays for good once known,
// and its language (uiuInvalidateModuleDefaultLanguage), as at the start of
// a process.
void uiuForgetProcessLocale();

#endif  // UIU_LANGUAGE_INTERNAL_H
