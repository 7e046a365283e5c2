// CUpdateSourceIdle: the channel of INotifyIdle, through which the catalog
// engine's databases and tables hand their idle calls on to the objects
// registered with them.

#ifndef UPDATE_SOURCE_IDLE_H
#define UPDATE_SOURCE_IDLE_H

#include "UpdateSource.h"
#include "intf_INotifyIdle.h"

class CUpdateSourceIdle : public CUpdateSource {
 public:
  CUpdateSourceIdle();

  // doIdle(flag) on every listener; the channel gives `flag` no meaning.
  void notifyDoIdle(int* flag);
};

#endif  // UPDATE_SOURCE_IDLE_H
