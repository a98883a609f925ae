#pragma once
// Creating objects of the classes in the user's class table
// (ComClassTable.h): the library that serves a class is loaded with dlopen
// on first use and asked for the class's factory; it stays loaded until
// CoFreeUnusedLibraries finds that it has nothing alive (its
// DllCanUnloadNow answers S_OK). Any thread.
//
// Every call that can fail for a reason the user should read gives that
// reason in `why` (when asked for): the table, the library, the export.

#include <string>

#include "Platform/Com/ComBase.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// The class id registered for a program id ("Korvex.WebCast").
// CO_E_CLASSSTRING for a program id the table does not know,
// REGDB_E_READREGDB for a table that cannot be read.
HRESULT CLSIDFromProgID(const std::string& progId, CLSID* clsid, std::string* why = nullptr);

// The factory of a class: REGDB_E_CLASSNOTREG when the table does not name
// its library, CO_E_DLLNOTFOUND when the library cannot be loaded,
// CO_E_ERRORINDLL when it lacks DllGetClassObject; else what the library
// answers.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid, void** ppv,
                         std::string* why = nullptr);
// A new object of a class (through its factory).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv,
                         std::string* why = nullptr);
// Unloads every library whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();
// Whether a library (by the path the table names) is loaded now.
bool CoIsLibraryLoaded(const std::string& path);

// Runs a library's DllRegisterServer (or DllUnregisterServer), which writes
// its classes into the user's table (or removes them).
HRESULT ComRegisterServer(const std::string& libraryPath, bool unregister, std::string* why = nullptr);
