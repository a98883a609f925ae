#pragma once
// The live webcast as the volleyball objects reach it: the options they set.
// The program installs the client while a webcast is configured; without one
// the objects send nothing. User-interface thread.

#include <string>

class IPlixWebCastClient {
public:
    virtual ~IPlixWebCastClient() = default;
    virtual void SetOption(const std::string& name, long value) = 0;
};

class GPlixWebCastClient {
public:
    // The client in force, or nullptr when there is no webcast.
    static IPlixWebCastClient* GetWebCast();
    // Installs a client (not owned); nullptr removes it.
    static void SetWebCast(IPlixWebCastClient* client);
};
