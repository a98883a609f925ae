#pragma once
// Text forms of what the webcast sends: markup in ISO-8859-1, form values,
// and file names and paths inside URLs.

#include <string>
#include <vector>

// UTF-8 markup (XML or HTML text, not names) as ISO-8859-1 bytes: a
// character beyond ISO-8859-1 becomes a character reference, and with
// asciiOnly so does every character above 127 (for text sent without a
// declaration of its encoding). Bytes that are not UTF-8 become "?".
std::string MarkupToLatin1(const std::string& utf8, bool asciiOnly = false);

// One value of an application/x-www-form-urlencoded form: letters, digits
// and "-._*" stay, a blank becomes "+", every other byte "%XX".
std::string FormEncode(const std::string& value);

// A query made of "&KEY=value" fields in the order of `keys`, with every
// value form-encoded; a query without those fields in that order is
// returned unchanged.
std::string FormEncodeFields(const std::string& query, const std::vector<std::string>& keys);

// A path or file name for a URL: unreserved characters and "/" stay, every
// other byte becomes "%XX".
std::string UrlEncodePath(const std::string& path);
