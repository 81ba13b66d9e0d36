#pragma once
// The class factory for one class of the server's table.

#include <atomic>

#include <unknwn.h>

#include "com/server_description.h"

namespace qualden::com {

class ServerState;

class ClassFactory final : public IClassFactory {
public:
    static HRESULT Create(const ClassDescription& description, ServerState& state, REFIID riid,
                          void** ppv) noexcept;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) noexcept override;
    ULONG STDMETHODCALLTYPE AddRef() noexcept override;
    ULONG STDMETHODCALLTYPE Release() noexcept override;

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) noexcept override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) noexcept override;

private:
    ClassFactory(const ClassDescription& description, ServerState& state) noexcept;
    ~ClassFactory();

    std::atomic<ULONG> references_{1};
    const ClassDescription& description_;
    ServerState& state_;
};

}  // namespace qualden::com
