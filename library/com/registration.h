#pragma once
// Registration of the server under HKEY_CLASSES_ROOT, by the conventions for
// an in-process server: the type library (with its interfaces and their
// Automation marshaler), each class with InprocServer32, ProgID, TypeLib and
// Version, and each ProgID pointing back at its class.

#include <windows.h>

namespace qualden::com {

struct ServerDescription;
class ServerState;

// Writes everything, or on failure nothing: what it wrote is taken back and
// the failing status returned.
HRESULT WriteRegistration(const ServerDescription& server, const ServerState& state) noexcept;

// Removes what WriteRegistration writes and nothing else; S_OK when it was not there.
HRESULT RemoveRegistration(const ServerDescription& server, const ServerState& state) noexcept;

}  // namespace qualden::com
