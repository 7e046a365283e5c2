// The words for true and false of the class library's resources (strings
// 1115 and 1116), in which texts name boolean values.

#ifndef BOOLEAN_WORDS_H
#define BOOLEAN_WORDS_H

#include "CXString.h"

// The word for `value` (any non-zero value is true) in `language`.
CXString booleanWord(int value, unsigned language);
// Whether `text` is, ignoring case, the word for false of an installed
// language.
bool isFalseWordOfInstalledLanguage(const CXString& text);

#endif  // BOOLEAN_WORDS_H
