// Text fields on stage are not drawn by this player yet, so no field exists
// whose text could be read: the accessor answers that it has none.

#include "player/DrawTextField.h"

const char* ddDrawTextField_getText(const _ddDrawTextField*) { return nullptr; }
