#pragma once
// One slot of a loaded module's import address table pointed at a
// replacement for as long as it lives: how a test makes a system function
// that module calls fail, or counts its calls, without touching the system.

#include <cstddef>
#include <cstring>

#include <windows.h>

namespace qualden_test {

// The slot of `module`'s import address table that holds kernel32's
// `function`, or null.
inline void** ImportSlot(HMODULE module, const char* function) {
    auto* const base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), "kernel32.dll") != 0) continue;
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
        auto* const slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        for (std::size_t i = 0; names[i].u1.AddressOfData != 0; ++i) {
            if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                return reinterpret_cast<void**>(&slots[i].u1.Function);
            }
        }
    }
    return nullptr;
}

class PatchedImport {
public:
    PatchedImport(HMODULE module, const char* function, void* replacement) : slot_(ImportSlot(module, function)) {
        if (slot_ != nullptr) original_ = Write(replacement);
    }
    ~PatchedImport() { Restore(); }
    PatchedImport(const PatchedImport&) = delete;
    PatchedImport& operator=(const PatchedImport&) = delete;

    bool found() const noexcept { return slot_ != nullptr; }
    void Restore() {
        if (slot_ != nullptr && original_ != nullptr) Write(original_);
        original_ = nullptr;
    }

private:
    void* Write(void* value) {
        DWORD old;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
        void* const before = *slot_;
        *slot_ = value;
        VirtualProtect(slot_, sizeof *slot_, old, &old);
        return before;
    }

    void** slot_;
    void* original_ = nullptr;
};

}  // namespace qualden_test
