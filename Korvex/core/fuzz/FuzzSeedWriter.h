#pragma once
// Writing the starting corpus of the match-file fuzzers: one file per sample
// match into the folder named on the command line.

#include <fstream>
#include <iostream>
#include <string>

#include "Korvex/core/pbp/KorvexPbpDoc.h"

inline bool WriteSeedFile(const std::string& folder, const std::string& name, const CKorvexPbpDoc& doc) {
    auto bytes = doc.SaveToBytes();
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Whether the command line asks for help (--help or -h); the usage line and
// what the program writes are then printed.
inline bool SeedHelpAsked(int argc, char** argv, const char* usage, const char* what) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg != "--help" && arg != "-h") continue;
        std::cout << "Usage: " << usage << "\n" << what << "\n";
        return true;
    }
    return false;
}

// The corpus folder from the command line; false (after saying how) when
// the arguments are wrong.
inline bool SeedFolderFromArgs(int argc, char** argv, std::string& folder) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " folder\n";
        return false;
    }
    folder = argv[1];
    return true;
}
