// The C library's locale of a process: the system's language in UTF-8.
// The language is the locale named by the environment (LC_ALL, else
// LC_CTYPE, else LANG, the first that is set and not empty; en_US when none
// is), with its codeset replaced by UTF-8 and its modifier kept.

#ifndef OS_PROCESS_LOCALE_H
#define OS_PROCESS_LOCALE_H

#include <string>

// The UTF-8 locale name for the given environment values (each may be
// null): "de_DE.ISO-8859-1" gives "de_DE.UTF-8", "sr_RS@latin" gives
// "sr_RS.UTF-8@latin".
std::string osUTF8LocaleName(const char* lcAll, const char* lcCtype, const char* lang);

// Sets the locale of every category to the UTF-8 locale of the process's
// environment, or to C.UTF-8 when the system does not have that one.
// Whether the first was set.
bool osSetUTF8Locale();

#endif  // OS_PROCESS_LOCALE_H
