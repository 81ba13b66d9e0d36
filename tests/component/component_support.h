#pragma once
// What the component tests share: the identity they expect, registry reads,
// and running the platform's own tools (regsvr32, cscript) as child processes.

#include <optional>
#include <string>

#include <windows.h>

#include <oaidl.h>

#include "child_process.h"
#include "owners.h"

namespace qualden_test {

// The published identity, written out here rather than taken from the
// library's headers, so that a slip in either shows.
inline constexpr wchar_t kLibId[] = L"{388304B0-2285-4B92-A002-E110CD55B061}";
inline constexpr wchar_t kClsid[] = L"{286317DD-E0A0-4921-AFBE-A12D5593FF11}";
inline constexpr wchar_t kIid[] = L"{BDBACA68-2824-4333-8A0B-93243A671F9C}";
inline constexpr wchar_t kProgId[] = L"Qualden.Class1";
inline constexpr wchar_t kAutomationMarshaler[] = L"{00020424-0000-0000-C000-000000000046}";
inline constexpr wchar_t kStdOleLibId[] = L"{00020430-0000-0000-C000-000000000046}";

GUID Guid(const wchar_t* text);
std::wstring Text(const GUID& guid);

// The library's class-object and unload entries, bound by name.
using GetClassObjectEntry = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
GetClassObjectEntry GetClassObject();
HRESULT CanUnloadNow();

// Qualden.dll beside the running test program.
std::wstring LibraryPath();

// regsvr32 /s on the library (or a copy of it at `path`), or with `/u` its unregistration.
DWORD Regsvr32(bool unregister, const std::wstring& path);
inline DWORD Regsvr32(bool unregister) { return Regsvr32(unregister, LibraryPath()); }

// Below HKEY_CLASSES_ROOT, in this process's view or the one `view` names.
bool KeyExists(const std::wstring& key, REGSAM view = 0);
// A string value below `root`; none when it is missing or no string.
std::optional<std::wstring> StringValue(const std::wstring& key, const wchar_t* name, HKEY root = HKEY_CLASSES_ROOT);

bool SameText(const std::wstring& a, const std::wstring& b);  // case-insensitive

// COM for the test thread, in a single-threaded apartment.
class Apartment {
public:
    Apartment() { CoInitialize(nullptr); }
    ~Apartment() { CoUninitialize(); }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
};

// Registers the library with regsvr32 for its lifetime.
class Registration {
public:
    Registration() : registered_(Regsvr32(false) == 0) {}
    ~Registration() { Regsvr32(true); }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    bool Ok() const { return registered_; }

private:
    bool registered_;
};

// A string's text; empty for null.
inline std::wstring Text(const qualden::unique_bstr& text) {
    return text ? std::wstring(text.get(), SysStringLen(text.get())) : std::wstring();
}

// A type info's name, read from its own documentation.
std::wstring NameOf(ITypeInfo* info);

// The identifier in a type info's or a type library's attributes, as text;
// "(none)" when they cannot be read.
std::wstring GuidOf(ITypeInfo* info);
std::wstring GuidOf(ITypeLib* library);

}  // namespace qualden_test
