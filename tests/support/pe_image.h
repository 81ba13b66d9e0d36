#pragma once
// Reads the export and import directories of a module as the loader mapped it.

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

namespace qualden_test {

struct ExportedName {
    std::string name;
    DWORD ordinal = 0;
    const void* address = nullptr;
};

struct ExportDirectory {
    std::string moduleName;
    DWORD ordinalBase = 0;
    DWORD functionCount = 0;
    std::vector<ExportedName> names;
};

class MappedImage {
public:
    explicit MappedImage(HMODULE module) : base_(reinterpret_cast<const unsigned char*>(module)) {}

    ExportDirectory Exports() const {
        ExportDirectory exports;
        const auto* directory = At<IMAGE_EXPORT_DIRECTORY>(Directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress);
        if (directory == nullptr) return exports;
        exports.moduleName = At<char>(directory->Name);
        exports.ordinalBase = directory->Base;
        exports.functionCount = directory->NumberOfFunctions;
        const auto* names = At<DWORD>(directory->AddressOfNames);
        const auto* indices = At<WORD>(directory->AddressOfNameOrdinals);
        const auto* functions = At<DWORD>(directory->AddressOfFunctions);
        for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
            exports.names.push_back(
                {At<char>(names[i]), directory->Base + indices[i], At<void>(functions[indices[i]])});
        }
        return exports;
    }

    // The names of the modules it imports from, as written in the image.
    std::vector<std::string> ImportedModules() const {
        return ModuleNames(IMAGE_DIRECTORY_ENTRY_IMPORT, &IMAGE_IMPORT_DESCRIPTOR::Name);
    }

    // Entries of the delay-load directory; a self-contained DLL could hide a
    // runtime DLL there too.
    std::vector<std::string> DelayImportedModules() const {
        return ModuleNames(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT, &IMAGE_DELAYLOAD_DESCRIPTOR::DllNameRVA);
    }

private:
    const IMAGE_DATA_DIRECTORY& Directory(int index) const {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base_);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base_ + dos->e_lfanew);  // of this build's width
        return nt->OptionalHeader.DataDirectory[index];
    }

    // Both import directories are arrays of descriptors ended by one whose
    // name is zero.
    template <class Descriptor>
    std::vector<std::string> ModuleNames(int index, DWORD Descriptor::*name) const {
        std::vector<std::string> modules;
        for (const auto* descriptor = At<Descriptor>(Directory(index).VirtualAddress);
             descriptor != nullptr && descriptor->*name != 0; ++descriptor) {
            modules.push_back(At<char>(descriptor->*name));
        }
        return modules;
    }

    template <class T>
    const T* At(DWORD rva) const {
        return rva == 0 ? nullptr : reinterpret_cast<const T*>(base_ + rva);
    }

    const unsigned char* base_;
};

}  // namespace qualden_test
