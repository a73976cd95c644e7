#pragma once
// Card files opened from the desktop go to the Quorrel already running in the session, as the classic
// shell handed them to the running program. The first Quorrel holds the bus name org.quorrel.Quorrel
// (object /, interface org.quorrel.Quorrel1; docs/dde-protocol.md):
//   Open(s path) -> b        brings the main window to the front and opens the file (answered at once)
//   OpenDocuments() -> as    the paths of the open card files
#include <string>
#include <vector>

namespace openrequest {

inline constexpr char kBusName[] = "org.quorrel.Quorrel";
inline constexpr char kObjectPath[] = "/";
inline constexpr char kInterface[] = "org.quorrel.Quorrel1";

// Hands the file (made absolute) to the running Quorrel; false when none answers on the bus.
bool HandToRunningQuorrel(const std::string& strPath);

// Takes the bus name for this program when no other Quorrel has it; requests reach the application
// object of the moment. The name goes with the process.
bool ServeOpenRequests();

} // namespace openrequest
