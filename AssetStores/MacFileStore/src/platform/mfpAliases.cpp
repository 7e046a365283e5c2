// The alias service of this platform (mfpAliases.h): none.

#include "platform/mfpAliases.h"

int mfpResolveAlias(const unsigned char*, u32, char*, u32) { return 0; }
