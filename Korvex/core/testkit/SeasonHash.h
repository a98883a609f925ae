#pragma once
// What a season holds, as one text per table (sqlite_sequence included),
// and the files of its folder: for tests that a refused or stopped action
// left the season exactly as it was.

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "Korvex/core/db/KorvexDatabase.h"

// Every row of every table, in row order, one text per table.
inline std::map<std::string, std::string> SeasonTablesText(CKorvexDatabase& db) {
    std::map<std::string, std::string> out;
    std::set<std::string> tables;
    {
        CKorvexStatement st(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (st.Step()) tables.insert(st.ColumnText(0));
    }
    for (const std::string& t : tables) {
        CKorvexStatement st(db, "SELECT * FROM \"" + t + "\" ORDER BY rowid");
        std::string& text = out[t];
        while (st.Step()) {
            for (int c = 0; c < st.ColumnCount(); ++c)
                text += (st.ColumnIsNull(c) ? std::string("<null>") : st.ColumnText(c)) + "|";
            text += "\n";
        }
    }
    return out;
}

// The names of the files in a folder (and its subfolders).
inline std::set<std::string> FolderFiles(const std::string& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) out.insert(it->path().lexically_relative(folder).string());
    return out;
}
