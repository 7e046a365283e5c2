// Secrets of the system's random source (secRandomText.h).

#include "secRandomText.h"

#include <sys/random.h>

#include <vector>

#include "ofiFiles.h"
#include "uerErrors.h"

int secRandomText(unsigned bytes, std::string* text) {
  static const char kDigits[] = "0123456789abcdef";
  text->clear();
  std::vector<unsigned char> random(bytes);
  // Below 256 bytes getrandom answers whole once the source is ready.
  if (bytes && getrandom(random.data(), bytes, 0) != ssize_t(bytes)) return uerNoError(kofiErrIO);
  for (const unsigned char byte : random) {
    text->push_back(kDigits[byte >> 4]);
    text->push_back(kDigits[byte & 0xF]);
  }
  return 1;
}
