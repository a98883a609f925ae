#pragma once
// The files compiled into the webcast library: the stylesheets of the
// volleyball program's outputs (type "XSLT") and the logo of the game page
// (type "IMAGES"), found by type and number.

#include <cstddef>
#include <string>

struct SWebCastResource {
    const char* type;
    int id;
    const unsigned char* data;
    size_t size;  // without the 0 byte that follows the data
};

// The resource, or null when the library has none of that type and id.
const SWebCastResource* FindWebCastResource(const std::string& type, int id);

// A stylesheet's text as the engine loads it: the game XML's gets its
// statistics groups (elements, attributes and the SEASON columns each sums)
// from the table that the program's game XML import reads them by.
std::string WithGameXmlGroups(const std::string& stylesheet);

// The table the build writes from the resources/ folder.
extern const SWebCastResource kWebCastResources[];
extern const size_t kWebCastResourceCount;
