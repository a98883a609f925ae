#pragma once
// Where the program's own files are, found from where the program is: its
// folder ("bin"), and beside that folder "lib/plix" (the webcast engines and
// their pages) and "share/plix" (format definitions, manuals, the sample
// season). An installed tree has this layout under any prefix, and so has
// the build tree (build/bin, build/lib/plix, build/share/plix).

#include <string>

// The folder of the running program (of /proc/self/exe).
std::string GetProgramFolder();
// "lib/plix" beside it.
std::string GetProgramLibraryFolder();
// "share/plix" beside it.
std::string GetProgramDataFolder();
// Override for tests: the folder taken as the program's; an empty text
// returns to the running program's own.
void SetProgramFolder(const std::string& path);
