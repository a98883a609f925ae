#pragma once
// What the status bar says of a failed webcast step, in plain words: what
// failed and where (the host, the file), never the engine's own names nor
// the transfer library's bare text, which the log keeps.

#include <string>

// Why a transfer failed, from the transfer's own reason ("Couldn't connect
// to server", "HTTP status 401"): "the server refused the connection".
std::string PlainTransferReason(const std::string& reason);

// A failed send of `url`: "Could not send game.htm to ftp.example.org: the
// server refused the user name or password."
std::string PlainSendFailure(const std::string& url, const std::string& reason);

// A line of the webcast log as the status shows it: the step's internal
// name dropped ("CKorvexWebCsat(Start): LoadXSLT failed!" says "LoadXSLT
// failed!"), and an upload's failure said as PlainSendFailure does.
std::string PlainStatusOf(const std::string& logLine);
