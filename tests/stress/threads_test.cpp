// Eight threads drawing letters at once: every byte is a letter, nothing
// crashes, and no two threads are handed the same stretch of the sequence.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "bound_library.h"
#include "caller_strings.h"
#include "gtest_support.h"
#include "owners.h"

using qualden_test::Library;

namespace {

constexpr int kThreads = 8;
constexpr int kCallsPerThread = 20000;  // half through each export
constexpr int kLetters = 64;            // per call
// Eleven letters are 52^11 < 2^63 states: an unrelated window matches a
// call's first one by chance with odds of about 1 in 10^6 over this run.
constexpr int kWindow = 11;

struct Worker {
    HANDLE start = nullptr;
    std::vector<char> letters;  // kLetters per call, in call order
    long wrongLengths = 0;
    long nonLetters = 0;
    bool threw = false;
};

void Draw(Worker& worker) {
    const qualden_test::AnsiBstr text(std::string(kLetters, '\0'));
    char* payload = text.payload();
    char buffer[kLetters + 1] = {};
    WaitForSingleObject(worker.start, INFINITE);
    for (int call = 0; call < kCallsPerThread; ++call) {
        const char* got;
        if (call % 2 == 0) {
            if (Library().returnStr(kLetters, &payload) != kLetters) ++worker.wrongLengths;
            got = payload;
        } else {
            if (Library().returnByte(kLetters, buffer) != kLetters) ++worker.wrongLengths;
            got = buffer;
        }
        if (!qualden_test::AllLetters(got, kLetters)) ++worker.nonLetters;
        worker.letters.insert(worker.letters.end(), got, got + kLetters);
    }
}

DWORD WINAPI WorkerMain(void* context) {
    auto& worker = *static_cast<Worker*>(context);
    try {
        Draw(worker);
    } catch (...) {  // nothing of C++ may leave a thread's entry
        worker.threw = true;
    }
    return 0;
}

std::uint64_t WindowKey(const char* letters) {
    std::uint64_t key = 0;
    for (int i = 0; i < kWindow; ++i) {
        const auto c = static_cast<unsigned char>(letters[i]);
        key = key * 52 + (c <= 'Z' ? c - 'A' : c - 'a' + 26);
    }
    return key;
}

struct Window {
    std::uint64_t key;
    int thread;
    bool operator<(const Window& other) const { return key < other.key; }
};

// Calls whose first kWindow letters occur anywhere in another thread's
// output. Two calls handed overlapping stretches of the sequence show up
// here: the one that starts later begins inside the other.
long SharedStretches(const std::array<Worker, kThreads>& workers) {
    std::vector<Window> starts;
    for (int thread = 0; thread < kThreads; ++thread) {
        const auto& letters = workers[thread].letters;
        for (std::size_t call = 0; call + kLetters <= letters.size(); call += kLetters) {
            starts.push_back({WindowKey(&letters[call]), thread});
        }
    }
    std::sort(starts.begin(), starts.end());
    long shared = 0;
    for (int thread = 0; thread < kThreads; ++thread) {
        const auto& letters = workers[thread].letters;
        for (std::size_t call = 0; call + kLetters <= letters.size(); call += kLetters) {
            for (int offset = 0; offset + kWindow <= kLetters; ++offset) {
                const Window window{WindowKey(&letters[call + offset]), thread};
                auto [first, last] = std::equal_range(starts.begin(), starts.end(), window);
                shared += std::count_if(first, last, [thread](const Window& w) { return w.thread != thread; });
            }
        }
    }
    return shared;
}

using OwnedHandle = qualden::unique_handle;

}  // namespace

TEST(Threads, EightThreadsDrawDisjointLetters) {
    Library();  // bound once, before the threads race to it

    // Released all at once so that the threads really call together.
    const OwnedHandle start(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::array<Worker, kThreads> workers;
    std::vector<OwnedHandle> threads;
    for (auto& worker : workers) {
        worker.start = start.get();
        worker.letters.reserve(static_cast<std::size_t>(kCallsPerThread) * kLetters);
        threads.emplace_back(CreateThread(nullptr, 0, WorkerMain, &worker, 0, nullptr));
        EXPECT_TRUE(static_cast<bool>(threads.back()));
    }
    SetEvent(start.get());
    std::vector<HANDLE> waitable;
    for (const auto& thread : threads) {
        if (thread) waitable.push_back(thread.get());
    }
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(waitable.size()), waitable.data(), TRUE, 120'000),
              DWORD{WAIT_OBJECT_0});

    for (int thread = 0; thread < kThreads; ++thread) {
        qualden_test::Context context("thread ", thread);
        const auto& worker = workers[thread];
        EXPECT_TRUE(!worker.threw);
        EXPECT_EQ(worker.letters.size(), static_cast<std::size_t>(kCallsPerThread) * kLetters);
        EXPECT_EQ(worker.wrongLengths, 0L);
        EXPECT_EQ(worker.nonLetters, 0L);
    }

    std::array<bool, 128> seen{};
    for (const auto& worker : workers) {
        for (const char c : worker.letters) seen[static_cast<unsigned char>(c) & 0x7F] = true;
    }
    for (char c = 'A'; c <= 'z'; ++c) {
        if (!qualden_test::IsLetter(static_cast<unsigned char>(c))) continue;
        qualden_test::Context context("letter ", c);
        EXPECT_TRUE(seen[static_cast<unsigned char>(c)]);
    }

    EXPECT_EQ(SharedStretches(workers), 0L);
}
