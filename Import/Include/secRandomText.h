// Secrets made of the system's random source: login tickets, session
// tokens and the like, which nobody may guess.

#ifndef SEC_RANDOM_TEXT_H
#define SEC_RANDOM_TEXT_H

#include <string>

// `bytes` bytes of the system's random source (getrandom) as 2 * `bytes`
// lower-case hexadecimal digits in *text: 1, or 0 with error 2000 when the
// source gives fewer (*text is then empty).
int secRandomText(unsigned bytes, std::string* text);

#endif  // SEC_RANDOM_TEXT_H
