#pragma once
// The first start of the program for the user, and where the browsers are installed. There is no registry
// of application paths: the browsers are looked for by their program names on PATH.
#include <string>
#include <vector>

namespace pathdiscovery {

// The first start is marked in the settings file ("Settings" / "First Start Done" = 1).
inline constexpr char kSectionSettings[] = "Settings";
inline constexpr char kKeyFirstStartDone[] = "First Start Done";

bool IsFirstStart();
void MarkFirstStartDone();

// Program names, in the order they are tried: Chromium-family browsers stand where Internet Explorer
// stood ("Explorer File Path"), Firefox where Netscape Navigator stood ("Netscape File Path").
const std::vector<std::string>& ChromiumNames();
const std::vector<std::string>& FirefoxNames();

// The full path of the first of the names found as an executable file in a folder of PATH (folders in
// PATH order for each name), or empty.
std::string FindProgramOnPath(const std::vector<std::string>& names);

} // namespace pathdiscovery
