#pragma once
// Why a webcast step failed, in plain words, for the log and the status
// bar: what failed and where (the host, the port, the file), never the
// engine's own names nor the transfer library's bare text.

#include <string>

class CVnInetFile;

// Why the last transfer of `inet` failed, naming where it went: "nothing
// answers at 127.0.0.1, port 21", "the server refused the user name or
// password". When the port used is not the one the URL names, it says so.
std::string PlainTransferReason(const CVnInetFile& inet);

// Why an address that names a folder (it ends in "/") cannot be sent to,
// and what to type instead: a file name in it, or, where the page has the
// box, Auto File Name ticked.
std::string FolderAddressReason(bool autoFileNameBox);

// A failed send of `url` for a plain reason: "Could not send game.htm to
// ftp.example.org: the server refused the user name or password."
std::string PlainSendFailure(const std::string& url, const std::string& reason);

// A line of the webcast log as the status shows it: the step's internal
// name dropped ("CKorvexWebCsat(Start): LoadXSLT failed!" says "LoadXSLT
// failed!"), and an upload's failure said as PlainSendFailure does.
std::string PlainStatusOf(const std::string& logLine);
