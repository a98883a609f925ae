#pragma once
// The folder of the user's settings files: $PLIX_CONFIG_DIR, else
// $XDG_CONFIG_HOME/plix, else ~/.config/plix. Tests point the variable at a
// temporary folder or set an override.

#include <string>

std::string GetPlixConfigFolder();
// Overrides the folder for tests and tools; an empty text returns to the
// environment.
void SetPlixConfigFolder(const std::string& path);
