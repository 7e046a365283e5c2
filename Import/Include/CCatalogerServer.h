// CCatalogerServer: the parent's proxy of one worker process, through which
// a request runs in a worker. The workers come with the cataloging
// subsystem; the pool manager (CCatalogerManager.h) holds them by
// reference.

#ifndef C_CATALOGER_SERVER_H
#define C_CATALOGER_SERVER_H

#include "CObjectHeap.h"

class CCatalogerServer : public virtual CObjectHeap {};

#endif  // C_CATALOGER_SERVER_H
