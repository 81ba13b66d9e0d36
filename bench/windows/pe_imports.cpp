/*
 * Reads the whole file into memory, checks its DOS and 32-bit NT headers, then walks the import
 * descriptors and collects the DLL names in table order. The directory and the names are given as
 * addresses in the loaded image, so each goes through the section table to become a file offset
 * first. An image without an import directory gives an empty list, while a descriptor or name that
 * starts outside the file gives null.
 */
#include "pe_imports.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>

#include <windows.h>

namespace bench {

namespace {

template <class T>
const T* At(const std::vector<char>& file, std::size_t offset) {
    // Subtracting only after the first test keeps the unsigned difference from wrapping round.
    if (offset > file.size() || file.size() - offset < sizeof(T)) return nullptr;
    return reinterpret_cast<const T*>(file.data() + offset);
}

// The file offset of a relative virtual address, through the section table.
std::optional<std::size_t> FileOffset(const IMAGE_NT_HEADERS32& nt, const IMAGE_SECTION_HEADER* sections,
                                      DWORD rva) {
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        const auto& section = sections[i];
        const DWORD size = std::max(section.Misc.VirtualSize, section.SizeOfRawData);
        if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size) {
            // With a section at address 0x2000 and its raw data at 0x600, address 0x2010 becomes
            // offset 0x610.
            return section.PointerToRawData + (rva - section.VirtualAddress);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> ImportedDlls(const std::wstring& path) {
    std::ifstream stream(path.c_str(), std::ios::binary);
    if (!stream) return std::nullopt;
    const std::vector<char> file{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};

    const auto* dos = At<IMAGE_DOS_HEADER>(file, 0);
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return std::nullopt;
    const auto* nt = At<IMAGE_NT_HEADERS32>(file, static_cast<std::size_t>(dos->e_lfanew));
    if (!nt || nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        return std::nullopt;
    }
    // The section headers follow the optional header, whose length comes from the file header
    // rather than from sizeof.
    const std::size_t sectionsAt = static_cast<std::size_t>(dos->e_lfanew) + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                                   nt->FileHeader.SizeOfOptionalHeader;
    if (sectionsAt + nt->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER) > file.size()) {
        return std::nullopt;
    }
    const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(file.data() + sectionsAt);

    std::vector<std::string> dlls;
    if (nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT) return dlls;
    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return dlls;
    auto offset = FileOffset(*nt, sections, directory.VirtualAddress);
    if (!offset) return std::nullopt;
    for (;; *offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* descriptor = At<IMAGE_IMPORT_DESCRIPTOR>(file, *offset);
        if (!descriptor) return std::nullopt;
        // A descriptor without a name marks the end of the table.
        if (descriptor->Name == 0) break;
        const auto nameAt = FileOffset(*nt, sections, descriptor->Name);
        if (!nameAt || *nameAt >= file.size()) return std::nullopt;
        const char* name = file.data() + *nameAt;
        // Bounded by the rest of the file, so a name without a terminator is not read past the
        // buffer.
        dlls.emplace_back(name, strnlen(name, file.size() - *nameAt));
    }
    return dlls;
}

}  // namespace bench
