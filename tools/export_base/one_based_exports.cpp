// Gives a PE image's export directory the base of its lowest ordinal, as GNU
// ld writes it. lld 14 always writes base 0, so a library whose ordinals start
// at 1 gets an empty slot 0 and one function more than it exports.
//   one_based_exports IMAGE
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Reads a little-endian number of `width` bytes: 50 45 00 00 gives 0x4550. Testing `at` against
// the size first keeps the subtraction from wrapping round, and anything past the end gives
// nullopt.
std::optional<std::uint32_t> Read(const Bytes& image, std::size_t at, int width) {
    if (at > image.size() || image.size() - at < static_cast<std::size_t>(width)) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | image[at + static_cast<std::size_t>(i)];
    return value;
}

// Checks no bounds: callers write only where a Read of the same width has already succeeded.
void Write(Bytes& image, std::size_t at, int width, std::uint32_t value) {
    for (int i = 0; i < width; ++i)
        image[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// A view of the section table: `sections` is its file offset, and each header in it takes 40
// bytes. It refers to the caller's bytes and must not outlive them.
struct Image {
    Bytes& bytes;
    std::size_t sections = 0;
    std::uint32_t sectionCount = 0;

    // The file offset of an address in the image, when a section holds it.
    std::optional<std::size_t> Offset(std::uint32_t rva) const {
        for (std::uint32_t i = 0; i < sectionCount; ++i) {
            const std::size_t header = sections + 40 * static_cast<std::size_t>(i);
            const auto start = Read(bytes, header + 12, 4);
            const auto rawSize = Read(bytes, header + 16, 4);
            const auto rawStart = Read(bytes, header + 20, 4);
            if (!start || !rawSize || !rawStart) return std::nullopt;
            // Compares with the size in the file, because an address beyond it has no bytes there
            // to edit. With a start of 0x1000, a raw size of 0x200 and a raw start of 0x400,
            // address 0x1010 gives offset 0x410, while 0x1200 lies outside.
            if (rva >= *start && rva - *start < *rawSize) return std::size_t{*rawStart} + (rva - *start);
        }
        return std::nullopt;
    }
};

// Returns null when the image is rebased or needs no change, otherwise the reason for refusing. A
// refusal can come after some name entries have changed, so the bytes must then be thrown away, as
// main does.
const char* Rebase(Bytes& bytes) {
    const auto peAt = Read(bytes, 0x3C, 4);
    if (!peAt || Read(bytes, *peAt, 4) != std::uint32_t{0x4550}) return "not a PE image";
    const std::size_t fileHeader = *peAt + 4;
    const auto sectionCount = Read(bytes, fileHeader + 2, 2);
    const auto optionalSize = Read(bytes, fileHeader + 16, 2);
    const std::size_t optional = fileHeader + 20;
    const auto magic = Read(bytes, optional, 2);
    if (!sectionCount || !optionalSize || !magic) return "truncated headers";
    // The data directories start 112 bytes into a PE32+ optional header (magic 0x20B) and 96 into
    // a PE32 one. The export directory is the first of them.
    const std::size_t directories = optional + (*magic == 0x20B ? 112 : 96);
    const auto exportRva = Read(bytes, directories, 4);
    if (!exportRva) return "truncated headers";
    if (*exportRva == 0) return nullptr;  // nothing exported
    const Image image{bytes, optional + *optionalSize, *sectionCount};

    const auto directory = image.Offset(*exportRva);
    if (!directory) return "export directory outside every section";
    const auto base = Read(bytes, *directory + 16, 4);
    const auto functionCount = Read(bytes, *directory + 20, 4);
    const auto nameCount = Read(bytes, *directory + 24, 4);
    const auto functionsRva = Read(bytes, *directory + 28, 4);
    const auto ordinalsRva = Read(bytes, *directory + 36, 4);
    if (!base || !functionCount || !nameCount || !functionsRva || !ordinalsRva) return "truncated export directory";
    // This also makes a second run on the same image harmless.
    if (*base != 0) return nullptr;  // already based on its lowest ordinal
    const auto functions = image.Offset(*functionsRva);
    const auto ordinals = image.Offset(*ordinalsRva);
    if (!functions || !ordinals) return "export tables outside every section";

    // Counts the empty slots at the front of the function table: addresses 0, A, B give 1.
    std::uint32_t lowest = 0;
    while (lowest < *functionCount && Read(bytes, *functions + 4 * std::size_t{lowest}, 4) == std::uint32_t{0})
        ++lowest;
    // Either slot 0 is in use, or every slot is empty and there is no lowest ordinal to find.
    if (lowest == 0 || lowest == *functionCount) return nullptr;
    // The checksum is not recomputed, so only an image whose field is zero may be edited.
    if (Read(bytes, optional + 64, 4) != std::uint32_t{0}) return "the image carries a checksum this would break";
    // Name entries hold indexes into the function table, not ordinals, so they drop by as much as
    // the base rises. Index 1 with base 0 becomes index 0 with base 1: still ordinal 1.
    for (std::uint32_t i = 0; i < *nameCount; ++i) {
        const std::size_t at = *ordinals + 2 * std::size_t{i};
        const auto index = Read(bytes, at, 2);
        if (!index || *index < lowest) return "a name points below the lowest ordinal";
        Write(bytes, at, 2, *index - lowest);
    }
    // The table itself stays in place; only its start moves, by 4 bytes for each slot dropped.
    // With one empty slot, a count of 3 and a table at 0x5000 become base 1, count 2 and 0x5004.
    Write(bytes, *directory + 16, 4, lowest);
    Write(bytes, *directory + 20, 4, *functionCount - lowest);
    Write(bytes, *directory + 28, 4, *functionsRva + 4 * lowest);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: one_based_exports IMAGE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set without the end-of-file bit, and stops
    // here.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    if (const char* failure = Rebase(bytes)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], failure);
        return 1;
    }
    // Opening truncates the file, so it waits until Rebase has accepted the image; a refused one
    // stays untouched on disk.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    return 0;
}
