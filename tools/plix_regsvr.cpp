// Registers the classes of the program's libraries in the user's class
// table, or removes them again:
//   plix_regsvr [-u] LIBRARY...
// The table is "ComClasses.ini" in the settings folder ($PLIX_CONFIG_DIR,
// else $XDG_CONFIG_HOME/plix, else ~/.config/plix); each library writes
// its own full path, so register the library where the program will load
// it from.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "Platform/Com/ComClassTable.h"
#include "Platform/Com/ComRuntime.h"

int main(int argc, char** argv) {
    bool unregister = false, help = false;
    std::vector<std::string> libraries;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0)
            unregister = true;
        else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)
            help = true;
        else
            libraries.emplace_back(argv[i]);
    }
    if (help || libraries.empty()) {
        // Asked for, the usage is the answer; without a library it is a mistake.
        (help ? std::cout : std::cerr) << "Usage: plix_regsvr [-u] LIBRARY...\n"
                                       << "Registers the classes of each library in " << CComClassTable::DefaultPath()
                                       << " (with -u: removes them).\n"
                                       << "Plix registers the engines beside it at each start by itself.\n"
                                       << "  -u          remove the library's classes instead\n"
                                       << "  -h, --help  print this help and exit\n";
        return help ? 0 : 2;
    }
    int failures = 0;
    for (const auto& library : libraries) {
        std::string why;
        const HRESULT hr = ComRegisterServer(library, unregister, &why);
        if (FAILED(hr)) {
            char code[16];
            std::snprintf(code, sizeof(code), "0x%08X", static_cast<unsigned>(hr));
            std::cerr << (why.empty() ? "\"" + library + "\" failed" : why) << " (" << code << ")\n";
            ++failures;
            continue;
        }
        std::cout << (unregister ? "Unregistered " : "Registered ") << library << " in "
                  << CComClassTable::DefaultPath() << "\n";
    }
    return failures ? 1 : 0;
}
