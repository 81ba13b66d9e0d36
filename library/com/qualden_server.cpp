// The built-in self-description of Qualden.dll. The identifiers come from the
// header that widl generates from qualden.idl, so the type library and the
// registration cannot disagree.
#include <initguid.h>

#include "qualden_idl.h"

#include "com/class1.h"
#include "com/server_description.h"
#include "com/server_state.h"

namespace qualden::com {

namespace {

constexpr ClassDescription kClasses[] = {
    {&CLSID_Class1, L"Qualden.Class1", L"Apartment", &IID__Class1, &Class1::Create},
};
static_assert(std::size(kClasses) <= ServerState::kMaxClasses);

// Version 1.0, locale 0.
constexpr ServerDescription kServer = {&LIBID_Qualden, 1, 0, 0, kClasses};

}  // namespace

const ServerDescription& QualdenServer() noexcept { return kServer; }

}  // namespace qualden::com
