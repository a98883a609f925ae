#pragma once
// The sync service's URL for an application code ("KVWEBCAST"), looked up
// in the client-URL file of the maker's configuration host: the file lists
// "[CODE=URL]" entries; only an http or https URL is taken.

#include <string>

#include "Common/Dll/ZorWebCast/VnInetFile.h"

// Fetches `listUrl` with `inet` and finds the code's URL; `url` is empty
// when the file cannot be had or names none. 1, or 0 after an exception.
int LookupClientUrl(CVnInetFile& inet, const std::string& listUrl, const std::string& code, std::string& url);
