// The idle channel (UpdateSourceIdle.h).

#include "UpdateSourceIdle.h"

CUpdateSourceIdle::CUpdateSourceIdle() : CUpdateSource(IID_INotifyIdle) {}

void CUpdateSourceIdle::notifyDoIdle(int* flag) { fire(&INotifyIdle::doIdle, flag); }
