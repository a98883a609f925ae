#pragma once
// Small conversions of the engine: the machine's network address, period
// names for the sync post, the folder part of an upload path, and the CSTV
// output's period.

#include <string>

// The hardware address of the first network interface by name that is not
// the loopback and not all zeros, as twelve upper-case hex digits; twelve
// zeros when there is none. `sysClassNet` is the folder of the interfaces
// (/sys/class/net), settable for tests.
std::string GetMacAddressText(const std::string& sysClassNet = "/sys/class/net");

// "1st", "2nd", "3rd", "4th", "11th", "21st"; "OT1" for period 5 when
// overtime naming is on; a blank for 0.
std::string FormatPeriodName(int period, bool overtimeNames);

// Everything up to and including the last "/" (back slashes read as "/").
std::string GetDirectoryPart(const std::string& path);

// The CSTV period in milliseconds for a refresh choice (0 to 5).
long GetCstvRefreshInterval(long choice);
