#pragma once
// libxml2 takes its names and texts as xmlChar (unsigned char): the same
// UTF-8 bytes as the program's own text.

#include <libxml/xmlstring.h>

inline const xmlChar* XmlChars(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
