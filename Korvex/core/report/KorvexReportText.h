#pragma once
// Numbers, dates and id lists as reports write them: always in the C locale
// (a decimal point, English month and day names, am/pm), whatever the
// user's locale is.

#include <string>
#include <vector>

// A number with that many decimals; a percentage (or any number with three
// decimals, the reports' form of a fraction) drops its leading 0 (".250").
std::string KorvexFormatDecimals(double value, int decimals, bool percent = false);

// A value in a printf form with one conversion ("%.0f", "%d", "%.3f"). A
// whole-number form on a value that is not whole ("%.3d" of 0.25) prints the
// real number with the form's precision instead of misreading it.
std::string KorvexFormatValue(const std::string& form, double value);

// A stored date or date-time ("YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", or a time
// "HH:MM:SS") in a strftime form: %Y %y %m %d %e %b %B %a %A %H %I %M %S %p
// %%. English names; an unreadable value gives an empty text.
std::string KorvexFormatDate(const std::string& stored, const std::string& form);

// Ids joined with the separator ("12,15,40").
std::string BuildCompIdArrayString(const std::vector<unsigned long>& ids, const std::string& separator = ",");
// The ids of a separated list: only whole numbers from 1 to 4294967295 are
// taken (blanks around them allowed), anything else is skipped. The number
// of ids read.
int LoadDWordIdArrayFromString(const std::string& text, std::vector<unsigned long>& ids,
                               const std::string& separator = ",");
