// Test hook of the components factory wrappers; not exported.

#ifndef COMS_COMPONENTS_FACTORY_INTERNAL_H
#define COMS_COMPONENTS_FACTORY_INTERNAL_H

// Releases the held factory, so that the next call creates it again.
// REQUIRES: no other thread uses the wrappers meanwhile.
void comsForgetComponentsFactory();

#endif  // COMS_COMPONENTS_FACTORY_INTERNAL_H
