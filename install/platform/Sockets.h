// The sockets library: start-up, clean-up and the lookup of the local host.
//
// Windows: WSAStartup(version, WSADATA*) must succeed before any other sockets call; it returns 0
// or an error code such as 10091 (WSASYSNOTREADY), and each success is paired with WSACleanup.
// gethostbyname with no name (or an empty one) answers the local host: its IPv4 addresses in the
// resolver's order, each as four bytes in network order; 11001 (WSAHOST_NOT_FOUND) when it has
// none, 10093 (WSANOTINITIALISED) before a start-up.
//
// Here the local host's addresses are the profile's Ipv4Addresses (MachineProfile.h), in order;
// entries that are not dotted IPv4 texts are skipped. Any other name is not found. Tests can make
// the start-up fail.
//
// All functions may be called from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kWsaSysNotReady = 10091;
inline constexpr int kWsaNotInitialised = 10093;
inline constexpr int kWsaHostNotFound = 11001;

using Ipv4Address = std::array<uint8_t, 4>;

// 0 on success, else the error code (the start-up is then not counted).
int WsaStartup(uint16_t version);
// Ends one start-up; 10093 when none is open.
int WsaCleanup();
// The addresses of the local host for an empty name; false with the last error 11001 or 10093.
bool GetHostByName(std::string_view name, std::vector<Ipv4Address>* addresses);

void SetSocketsStartupFailing(bool failing);
// Closes every start-up and turns the switch off.
void ResetSocketsForTests();

}  // namespace platform
