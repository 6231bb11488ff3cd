/*
 * Answers whether a network seems available and supplies the stored device identifier. An
 * installed provider replaces the desktop check entirely, the environment variable included. The
 * identifier is read from its file on each call, and made and written when the file is missing or
 * malformed.
 */
#include "engine/platform/Network.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileIO.h"

#include <cstdlib>
#include <ifaddrs.h>
#include <net/if.h>
#include <random>

namespace duskrun {
namespace {

std::function<Reachability()>& provider() {
  static std::function<Reachability()> p;
  return p;
}

// Looks only at local interfaces and contacts no server, so a positive answer does not promise
// that the internet can be reached. A failure to list the interfaces counts as not reachable.
Reachability desktopReachability() {
  if (const char* offline = std::getenv("DUSKRUN_OFFLINE"); offline && std::string(offline) == "1")
    return Reachability::NotReachable;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::NotReachable;
  Reachability result = Reachability::NotReachable;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // Interfaces can be listed without an address, so the pointer is checked before the family is
    // read.
    if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    if (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) {
      result = Reachability::ReachableViaLocalArea;
      break;
    }
  }
  freeifaddrs(list);
  return result;
}

// Must accept exactly what DeviceId::get() generates, or each call would discard the stored
// identifier.
bool wellFormed(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

Reachability Network::reachability() { return provider() ? provider()() : desktopReachability(); }

void Network::setProvider(std::function<Reachability()> p) { provider() = std::move(p); }

std::string DeviceId::get() {
  const auto path = DataFolder::path() / "device-id";
  if (auto text = readFile(path)) {
    std::string id = *text;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    if (wellFormed(id)) return id;
    logWarning("device id in ", path.string(), " is malformed; making a new one");
  }
  std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) id += digits[device() % 16];
  if (!writeFileAtomic(path, id + "\n")) logError("device id not stored; it will change next run");
  return id;
}

} // namespace duskrun
