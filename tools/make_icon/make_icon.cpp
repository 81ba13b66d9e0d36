// Builds Varnick's .ico from its pixel source: the 32x32 16-colour image as
// drawn, a 32x32 2-colour image by brightness, and a 16x16 16-colour image
// by taking the most frequent colour of each 2x2 block.
//   make_icon SOURCE.txt OUTPUT.ico
// Runs on the build machine, so it uses nothing but the standard library.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kTransparent = -1;
using Pixels = std::vector<std::vector<int>>;  // palette index or kTransparent

struct Rgb {
    std::uint8_t r, g, b;
};

// The 16 standard colours, in the usual order.
constexpr std::array<Rgb, 16> kPalette16{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};
constexpr std::array<Rgb, 2> kPalette2{{{0, 0, 0}, {255, 255, 255}}};

struct Image {
    Pixels pixels;
    int bitsPerPixel;
    std::vector<Rgb> palette;
};

bool ReadSource(const char* path, Pixels& pixels) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<int> row;
        for (char c : line) {
            if (c == '.')
                row.push_back(kTransparent);
            else if (c >= '0' && c <= '9')
                row.push_back(c - '0');
            else if (c >= 'a' && c <= 'f')
                row.push_back(c - 'a' + 10);
            else
                return false;
        }
        pixels.push_back(row);
    }
    if (pixels.size() != 32) return false;
    for (const auto& row : pixels) {
        if (row.size() != 32) return false;
    }
    return true;
}

Pixels TwoColours(const Pixels& source) {
    Pixels out = source;
    for (auto& row : out) {
        for (int& p : row) {
            if (p == kTransparent) continue;
            const Rgb c = kPalette16[static_cast<std::size_t>(p)];
            p = (c.r * 299 + c.g * 587 + c.b * 114) / 1000 >= 128 ? 1 : 0;
        }
    }
    return out;
}

Pixels HalfSize(const Pixels& source) {
    Pixels out(16, std::vector<int>(16));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            std::array<int, 17> votes{};  // slot 16 counts transparent pixels
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int p = source[static_cast<std::size_t>(2 * y + dy)][static_cast<std::size_t>(2 * x + dx)];
                    ++votes[static_cast<std::size_t>(p == kTransparent ? 16 : p)];
                }
            }
            int best = 0;
            for (int i = 1; i < 17; ++i) {
                if (votes[static_cast<std::size_t>(i)] > votes[static_cast<std::size_t>(best)]) best = i;
            }
            out[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = best == 16 ? kTransparent : best;
        }
    }
    return out;
}

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFFu);
    Put16(out, value >> 16);
}

// One icon image: BITMAPINFOHEADER (height doubled for the mask), palette,
// colour bits bottom-up, then the 1-bit transparency mask bottom-up.
std::vector<std::uint8_t> ImageBytes(const Image& image) {
    const int size = static_cast<int>(image.pixels.size());
    const int colourStride = ((size * image.bitsPerPixel + 31) / 32) * 4;
    const int maskStride = ((size + 31) / 32) * 4;
    std::vector<std::uint8_t> out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, static_cast<std::uint32_t>(size * 2));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(image.bitsPerPixel));
    Put32(out, 0);  // BI_RGB
    Put32(out, static_cast<std::uint32_t>((colourStride + maskStride) * size));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (const Rgb& c : image.palette) {
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
    const int pixelsPerByte = 8 / image.bitsPerPixel;
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(colourStride));
        for (int x = 0; x < size; ++x) {
            int p = image.pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (p == kTransparent) p = 0;  // black under a set mask bit shows the background
            const int shift = 8 - image.bitsPerPixel * (x % pixelsPerByte + 1);
            row[static_cast<std::size_t>(x / pixelsPerByte)] |= static_cast<std::uint8_t>(p << shift);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride));
        for (int x = 0; x < size; ++x) {
            if (image.pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == kTransparent) {
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon SOURCE.txt OUTPUT.ico\n");
        return 2;
    }
    Pixels source;
    if (!ReadSource(argv[1], source)) {
        std::fprintf(stderr, "%s: want 32 rows of 32 pixels ('.', 0-9, a-f)\n", argv[1]);
        return 1;
    }
    const std::vector<Rgb> palette16(kPalette16.begin(), kPalette16.end());
    const Image images[] = {
        {TwoColours(source), 1, std::vector<Rgb>(kPalette2.begin(), kPalette2.end())},
        {source, 4, palette16},
        {HalfSize(source), 4, palette16},
    };
    std::vector<std::uint8_t> directory;
    std::vector<std::uint8_t> data;
    const std::uint32_t count = sizeof images / sizeof images[0];
    Put16(directory, 0);
    Put16(directory, 1);  // icon
    Put16(directory, count);
    std::uint32_t offset = 6 + 16 * count;
    for (const Image& image : images) {
        const std::vector<std::uint8_t> bytes = ImageBytes(image);
        const auto size = static_cast<std::uint8_t>(image.pixels.size());
        directory.insert(directory.end(), {size, size, static_cast<std::uint8_t>(1u << image.bitsPerPixel), 0});
        Put16(directory, 1);
        Put16(directory, static_cast<unsigned>(image.bitsPerPixel));
        Put32(directory, static_cast<std::uint32_t>(bytes.size()));
        Put32(directory, offset);
        offset += static_cast<std::uint32_t>(bytes.size());
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(directory.data()), static_cast<std::streamsize>(directory.size()));
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return out ? 0 : 1;
}
