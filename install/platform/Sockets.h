// The sockets library: start-up, clean-up and the name resolution of hosts.
//
// Windows: WSAStartup(version, WSADATA*) must succeed before any other sockets call; it returns 0
// or an error code such as 10091 (WSASYSNOTREADY), and each success is paired with WSACleanup.
// gethostname copies the local host's name (the computer name) and its NUL into the caller's
// buffer; 10014 (WSAEFAULT) when they do not fit. gethostbyname answers a host's IPv4 addresses
// in the resolver's order, each as four bytes in network order: with no name (or an empty one),
// or the local computer's own name, those of the local host; 11001 (WSAHOST_NOT_FOUND) for a
// name the resolver does not know. Both give 10093 (WSANOTINITIALISED) before a start-up.
// inet_ntoa writes an address as four decimal numbers separated by dots.
//
// Here the local host's name is the profile's ComputerName and its addresses the profile's
// Ipv4Addresses (MachineProfile.h), in order; entries that are not dotted IPv4 texts are skipped.
// The other hosts are those of the profile's Hosts list ("NAME=a.b.c.d", names compared ignoring
// case); any other name is not found. Tests can make the start-up fail and read the names that
// were looked up.
//
// All functions may be called from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kWsaFault = 10014;
inline constexpr int kWsaSysNotReady = 10091;
inline constexpr int kWsaNotInitialised = 10093;
inline constexpr int kWsaHostNotFound = 11001;

using Ipv4Address = std::array<uint8_t, 4>;

// 0 on success, else the error code (the start-up is then not counted).
int WsaStartup(uint16_t version);
// Ends one start-up; 10093 when none is open.
int WsaCleanup();
// Copies the local host's name and its NUL into buffer, which holds size characters; false with
// the last error 10093 or 10014 (buffer untouched).
bool GetHostName(char* buffer, size_t size);
// The addresses of the host (see above); false, addresses empty, with the last error 11001 or
// 10093.
bool GetHostByName(std::string_view name, std::vector<Ipv4Address>* addresses);
// The dotted text of the address ("192.168.0.10").
std::string InetNtoa(const Ipv4Address& address);

// The names that GetHostByName was asked for since the last reset, in order (tests).
std::vector<std::string> HostLookups();
void SetSocketsStartupFailing(bool failing);
// Closes every start-up, forgets the look-ups and turns the switch off.
void ResetSocketsForTests();

}  // namespace platform
