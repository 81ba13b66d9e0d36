// Measures Qualden.dll against baselines taken in the same run and prints
// the figures as a table: each one a ratio, never a pass or fail.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>
#include <oleauto.h>

#include "child_process.h"
#include "local_call.h"
#include "pe_image.h"
#include "plain_letters.h"
#include "stopwatch.h"
#include "owners.h"

namespace {

using ReturnStr = std::int32_t(WINAPI*)(std::int32_t, char**);
using AddNum = std::int32_t(WINAPI*)(std::int32_t, std::int32_t);

constexpr std::int32_t kLetters = 1'000'000;
constexpr int kLetterRepeats = 15;
constexpr int kCalls = 10'000'000;
constexpr int kCallRepeats = 11;
constexpr int kStartRepeats = 15;
constexpr int kLoadRepeats = 9;

std::wstring BesideMe(const wchar_t* file) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder + file;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

void Row(const char* measure, const std::string& ours, const std::string& baseline, const std::string& ratio,
         const char* goal) {
    std::printf("| %s | %s | %s | %s | %s |\n", measure, ours.c_str(), baseline.c_str(), ratio.c_str(), goal);
    std::fflush(stdout);
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool AllLetters(const char* bytes, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

void MeasureLetters(ReturnStr library) {
    const qualden::unique_bstr text(SysAllocStringByteLen(nullptr, kLetters));
    char* payload = reinterpret_cast<char*>(text.get());
    ReturnStr volatile plain = bench::PlainReturnStr;
    plain(kLetters, &payload);  // first touches of the pages and the heap
    library(kLetters, &payload);
    const auto [ours, baseline] = bench::MedianPair(
        kLetterRepeats, [&] { library(kLetters, &payload); }, [&] { plain(kLetters, &payload); });
    const char* const goal = ">= 4x and >= 100 M/s";
    if (!AllLetters(payload, kLetters)) {
        Row("letters per second, TestReturnStr(1,000,000)", "not letters", "", "", goal);
        return;
    }
    Row("letters per second, TestReturnStr(1,000,000)", Format("%.1f M/s", kLetters / ours / 1e6),
        Format("%.1f M/s", kLetters / baseline / 1e6), Format("%.2fx", baseline / ours), goal);
}

std::int32_t CallMany(AddNum volatile& target) {
    std::int32_t mix = 0;
    for (int i = 0; i < kCalls; ++i) mix ^= target(i & 0xFFFF, 1);
    return mix;
}

void MeasureCall(AddNum library) {
    AddNum volatile bound = library;
    AddNum volatile local = bench::LocalAddNum;
    volatile std::int32_t sink = CallMany(bound) ^ CallMany(local);
    const auto [ours, baseline] = bench::MedianPair(
        kCallRepeats, [&] { sink = sink ^ CallMany(bound); }, [&] { sink = sink ^ CallMany(local); });
    Row("one call of TestAddNum, bound address vs. own WINAPI function", Format("%.2f ns", ours / kCalls * 1e9),
        Format("%.2f ns", baseline / kCalls * 1e9), Format("%.2fx", ours / baseline), "<= 1.5x");
}

void MeasureStartUp() {
    const std::wstring varnick = BesideMe(L"Varnick.exe");
    const std::wstring minimal = BesideMe(L"minimal_window.exe");
    const char* const measure = "start-up to the window shown, Varnick.exe vs. a minimal window program";
    if (!Exists(varnick)) {
        Row(measure, "not built", "", "", "<= 1.2x");
        return;
    }
    // One untimed start each, so that neither pays for a cold file cache.
    bench::SecondsToWindow(varnick, L"Form1", 20'000);
    bench::SecondsToWindow(minimal, L"Minimal window", 20'000);
    std::vector<double> ours;
    std::vector<double> baseline;
    for (int i = 0; i < kStartRepeats; ++i) {
        const auto program = bench::SecondsToWindow(varnick, L"Form1", 20'000);
        const auto plain = bench::SecondsToWindow(minimal, L"Minimal window", 20'000);
        if (!program || !plain) {
            Row(measure, program ? "ok" : "no Form1 shown", plain ? "ok" : "no window shown", "", "<= 1.2x");
            return;
        }
        ours.push_back(*program);
        baseline.push_back(*plain);
    }
    const double a = bench::Median(ours);
    const double b = bench::Median(baseline);
    Row(measure, Format("%.1f ms", a * 1e3), Format("%.1f ms", b * 1e3), Format("%.2fx", a / b), "<= 1.2x");
}

void MeasureLoad() {
    const char* const measure = "first press: LoadLibrary + GetProcAddress in a fresh process vs. once loaded";
    std::vector<double> first;
    std::vector<double> again;
    for (int i = 0; i < kLoadRepeats; ++i) {
        const auto output = bench::OutputOf(BesideMe(L"load_probe.exe"), 20'000);
        double a = 0;
        double b = 0;
        if (!output || std::sscanf(output->c_str(), "%lf %lf", &a, &b) != 2) {
            Row(measure, "failed", "", "", "(none)");
            return;
        }
        first.push_back(a);
        again.push_back(b);
    }
    const double a = bench::Median(first);
    const double b = bench::Median(again);
    Row(measure, Format("%.2f ms", a * 1e3), Format("%.1f us", b * 1e6), Format("%.0fx", a / b), "(none)");
}

// The DLLs the file imports: it is mapped as an image of this build's width,
// but not run; null when it cannot be.
std::optional<std::vector<std::string>> ImportedDlls(const std::wstring& path) {
    const qualden::unique_hmodule mapped(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!mapped) return std::nullopt;
    // Such a handle is the base with a flag in its low bits.
    const auto base = reinterpret_cast<HMODULE>(reinterpret_cast<ULONG_PTR>(mapped.get()) & ~ULONG_PTR{3});
    return qualden_test::MappedImage(base).ImportedModules();
}

void Footprint(const wchar_t* file, const char* goal, double goalKiB) {
    const std::wstring path = BesideMe(file);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        std::printf("| %s | not built | %s | |\n", Narrow(file).c_str(), goal);
        return;
    }
    const double kib = data.nFileSizeLow / 1024.0;
    std::string imports = "unreadable";
    if (const auto dlls = ImportedDlls(path)) {
        imports.clear();
        for (const auto& dll : *dlls) imports += (imports.empty() ? "" : ", ") + dll;
    }
    std::printf("| %s | %.1f KiB%s | %s | %s |\n", Narrow(file).c_str(), kib,
                goalKiB > 0 && kib > goalKiB ? " (over)" : "", goal, imports.c_str());
    std::fflush(stdout);
}

}  // namespace

int main() {
    const HMODULE library = LoadLibraryW(L"Qualden.dll");
    const auto returnStr = reinterpret_cast<ReturnStr>(
        reinterpret_cast<void*>(library ? GetProcAddress(library, "TestReturnStr") : nullptr));
    const auto addNum = reinterpret_cast<AddNum>(
        reinterpret_cast<void*>(library ? GetProcAddress(library, "TestAddNum") : nullptr));
    if (!returnStr || !addNum) {
        std::fprintf(stderr, "Qualden.dll or its exports not found beside this program\n");
        return 1;
    }

    std::printf("| measure | Qualden | baseline | ratio | goal |\n|---|---|---|---|---|\n");
    MeasureLetters(returnStr);
    MeasureCall(addNum);
    MeasureStartUp();
    MeasureLoad();

    std::printf("\n| file | size | goal | imports |\n|---|---|---|---|\n");
    Footprint(L"Qualden.dll", "<= 128 KiB", 128);
    Footprint(L"Varnick.exe", "<= 256 KiB", 256);
    Footprint(L"minimal_window.exe", "(baseline)", 0);
    FreeLibrary(library);
    return 0;
}
