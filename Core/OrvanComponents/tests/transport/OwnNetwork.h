// A network of its own for the calling process, for the discovery tests and
// benchmarks: loopback and a veth pair (10.77.0.1 and 10.77.0.2) whose first
// end carries the broadcasts. It needs the right to make a network
// namespace and the ip program (iproute2).

#ifndef ORVANCOMPONENTS_TESTS_OWN_NETWORK_H
#define ORVANCOMPONENTS_TESTS_OWN_NETWORK_H

#include <sched.h>

#include <cstdlib>

// Whether the network could be made.
inline bool ownNetwork() {
  return unshare(CLONE_NEWNET) == 0 &&
         std::system("ip link set lo up && ip link add vm0 type veth peer name vm1 &&"
                     " ip addr add 10.77.0.1/24 dev vm0 && ip addr add 10.77.0.2/24 dev vm1 &&"
                     " ip link set vm0 up && ip link set vm1 up &&"
                     " ip route add 255.255.255.255 dev vm0 2>/dev/null") == 0;
}

#endif  // ORVANCOMPONENTS_TESTS_OWN_NETWORK_H
