// The class library's success flag of a component call's result code.

#ifndef COMPONENT_RESULT_H
#define COMPONENT_RESULT_H

#include "IUnknown.h"

inline int succeeded(tResultCode result) { return comFailed(result) ? 0 : 1; }

#endif  // COMPONENT_RESULT_H
