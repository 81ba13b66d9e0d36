// The server from many threads at once: eight threads each create, use and
// release Class1 objects a fixed number of times, through the library's own
// DllGetClassObject and through COM's creation services from apartment
// threads. Nothing may crash, every object must go, and the library must be
// free to unload at the end.
#include <atomic>
#include <vector>

#include "bound_library.h"
#include "component_support.h"
#include "gtest_support.h"

using namespace qualden_test;

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 400;

// What the threads report; the checks run on the test thread afterwards.
struct Tally {
    std::atomic<int> made{0};
    std::atomic<int> used{0};
    std::atomic<int> leftReferences{0};  // objects whose last Release did not return 0
    std::atomic<HRESULT> firstFailure{S_OK};

    void Fail(HRESULT hr) {
        HRESULT none = S_OK;
        firstFailure.compare_exchange_strong(none, FAILED(hr) ? hr : E_FAIL);
    }
};

// Every IDispatch method once, as a late-bound client uses them.
void Use(IDispatch* object, Tally& tally) {
    qualden::com_ptr<ITypeInfo> info;
    HRESULT hr = object->GetTypeInfo(0, 0, info.put());
    if (FAILED(hr) || !info) return tally.Fail(hr);
    wchar_t name[] = L"Anything";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (hr != DISP_E_UNKNOWNNAME) return tally.Fail(hr);
    DISPPARAMS none{};
    hr = object->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    if (hr != DISP_E_MEMBERNOTFOUND) return tally.Fail(hr);
    ++tally.used;
}

void Finish(IDispatch* object, Tally& tally) {
    ++tally.made;
    Use(object, tally);
    if (object->Release() != 0) ++tally.leftReferences;
}

struct ThreadWork {
    Tally* tally;
    bool throughCom;  // CoCreateInstance in an apartment of its own, or the export directly
    HANDLE start;     // all threads begin together
};

DWORD WINAPI Work(void* parameter) {
    const auto& work = *static_cast<ThreadWork*>(parameter);
    if (work.throughCom) CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WaitForSingleObject(work.start, INFINITE);
    for (int round = 0; round < kRounds; ++round) {
        IDispatch* object = nullptr;
        HRESULT hr = S_OK;
        if (work.throughCom) {
            hr = CoCreateInstance(Guid(kClsid), nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&object));
        } else {
            qualden::com_ptr<IClassFactory> factory;
            hr = GetClassObject()(Guid(kClsid), IID_IClassFactory, factory.put_void());
            if (SUCCEEDED(hr)) hr = factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
        }
        if (FAILED(hr) || object == nullptr) {
            work.tally->Fail(hr);
            continue;
        }
        Finish(object, *work.tally);
    }
    if (work.throughCom) CoUninitialize();
    return 0;
}

// Runs kThreads threads; `throughCom(i)` says how thread i creates.
template <class Choose>
void RunThreads(Tally& tally, Choose throughCom, qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    GetClassObject();  // bound here, not by eight threads at once
    const qualden::unique_handle start(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::vector<ThreadWork> work(kThreads);
    std::vector<qualden::unique_handle> threads;
    std::vector<HANDLE> waited;
    for (int i = 0; i < kThreads; ++i) {
        work[i] = {&tally, throughCom(i), start.get()};
        threads.emplace_back(CreateThread(nullptr, 0, Work, &work[i], 0, nullptr));
        if (threads.back()) waited.push_back(threads.back().get());
    }
    EXPECT_EQ(waited.size(), std::size_t{kThreads});
    SetEvent(start.get());
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(waited.size()), waited.data(), TRUE, 120000),
              DWORD{WAIT_OBJECT_0});
}

void CheckTally(const Tally& tally, qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    EXPECT_EQ(tally.firstFailure.load(), HRESULT{S_OK});
    EXPECT_EQ(tally.made.load(), kThreads * kRounds);
    EXPECT_EQ(tally.used.load(), kThreads * kRounds);
    EXPECT_EQ(tally.leftReferences.load(), 0);
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

}  // namespace

TEST(ComponentThreads, EightThreadsCreateUseAndReleaseThroughTheExport) {
    Tally tally;
    RunThreads(tally, [](int) { return false; });
    CheckTally(tally);
}

TEST(ComponentThreads, EightApartmentsCreateUseAndReleaseThroughCom) {
    Registration registration;
    EXPECT_TRUE(registration.Ok());
    if (!registration.Ok()) return;
    Tally tally;
    RunThreads(tally, [](int) { return true; });
    CheckTally(tally);
}

TEST(ComponentThreads, ApartmentsAndTheExportTogether) {
    Registration registration;
    EXPECT_TRUE(registration.Ok());
    if (!registration.Ok()) return;
    Tally tally;
    RunThreads(tally, [](int i) { return i % 2 == 0; });
    CheckTally(tally);
}

int main(int argc, char** argv) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const int result = qualden_test::RunTests(argc, argv);
    CoUninitialize();
    return result;
}
