#pragma once
// Network reachability and the device identifier, behind a small interface so a
// phone port brings its own and tests can decide the answer.
#include <functional>
#include <string>

namespace duskrun {

enum class Reachability { NotReachable, ReachableViaCarrier, ReachableViaLocalArea };

class Network {
public:
  // DUSKRUN_OFFLINE=1 forces NotReachable; otherwise on desktop any non-loopback
  // interface that is up with an address counts as the local area network.
  static Reachability reachability();
  // Replaces the answer (tests, other platforms); an empty function restores the default.
  static void setProvider(std::function<Reachability()> provider);
};

class DeviceId {
public:
  // A random identifier created once and kept in the data folder; never a hardware serial.
  static std::string get();
};

} // namespace duskrun
