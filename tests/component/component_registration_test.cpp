// Registration of the real library with the platform's regsvr32, and what the
// registry holds before, during and after; a registration that cannot write
// leaves nothing behind.
#include <string>
#include <vector>

#include "bound_library.h"
#include "component_support.h"
#include "gtest_support.h"

using namespace qualden_test;

namespace {

const std::wstring kClassKey = std::wstring(L"CLSID\\") + kClsid;
const std::wstring kTypeLibKey = std::wstring(L"TypeLib\\") + kLibId;
const std::wstring kInterfaceKey = std::wstring(L"Interface\\") + kIid;

struct Expected {
    std::wstring key;
    const wchar_t* name;  // null: default value
    std::wstring data;
};

std::wstring LibraryFolder() {
    const std::wstring path = LibraryPath();
    return path.substr(0, path.find_last_of(L'\\'));
}

std::vector<Expected> Published() {
    return {
        {kClassKey, nullptr, kProgId},
        {kClassKey + L"\\InprocServer32", nullptr, LibraryPath()},
        {kClassKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {kClassKey + L"\\ProgID", nullptr, kProgId},
        {kClassKey + L"\\TypeLib", nullptr, kLibId},
        {kClassKey + L"\\Version", nullptr, L"1.0"},
        {kProgId, nullptr, kProgId},
        {std::wstring(kProgId) + L"\\CLSID", nullptr, kClsid},
        {kTypeLibKey + L"\\1.0", nullptr, L"Qualden"},
        {kTypeLibKey + (sizeof(void*) == 8 ? L"\\1.0\\0\\win64" : L"\\1.0\\0\\win32"), nullptr, LibraryPath()},
        {kTypeLibKey + L"\\1.0\\HELPDIR", nullptr, LibraryFolder()},
        {kInterfaceKey, nullptr, L"_Class1"},
        {kInterfaceKey + L"\\ProxyStubClsid32", nullptr, kAutomationMarshaler},
        {kInterfaceKey + L"\\TypeLib", nullptr, kLibId},
        {kInterfaceKey + L"\\TypeLib", L"Version", L"1.0"},
    };
}

// The top keys registration creates; none of them is there without it.
const std::wstring kTopKeys[] = {kClassKey, kProgId, kTypeLibKey, kInterfaceKey};

std::string Narrow(const std::wstring& text) { return qualden_test::Show(text); }

void CheckPublished(qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    for (const auto& row : Published()) {
        qualden_test::Context context(Narrow(row.key), " ", row.name ? Narrow(row.name) : "(default)");
        const auto got = StringValue(row.key, row.name);
        EXPECT_TRUE(got.has_value());
        // Paths may come back in another letter case.
        if (got && !SameText(*got, row.data)) {
            EXPECT_EQ(*got, row.data);
        }
    }
}

// In both views of 64-bit Windows: registration describes the interface to
// callers of either bitness.
void CheckNothingPublished(qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        for (const auto& key : kTopKeys) {
            qualden_test::Context context(Narrow(key), view == KEY_WOW64_32KEY ? " (32-bit view)" : " (64-bit view)");
            EXPECT_TRUE(!KeyExists(key, view));
        }
    }
}

using ServerEntry = HRESULT(WINAPI*)();

ServerEntry Entry(const char* name) {
    return qualden_test::BindExport<ServerEntry>(qualden_test::LibraryModule(), name);
}

// A key that another party made volatile: nothing lasting can be created
// below it, so a registration that needs a subkey there fails half-way, the
// way it does on a system that denies the write. (Wine keeps no access rights
// on registry keys, so a denied write cannot be staged directly.)
class VolatileKey {
public:
    explicit VolatileKey(std::wstring key) : key_(std::move(key)) {
        qualden::unique_hkey created;
        made_ = RegCreateKeyExW(HKEY_CLASSES_ROOT, key_.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_READ, nullptr,
                                created.put(), nullptr) == ERROR_SUCCESS;
    }
    ~VolatileKey() { RegDeleteKeyW(HKEY_CLASSES_ROOT, key_.c_str()); }
    VolatileKey(const VolatileKey&) = delete;
    VolatileKey& operator=(const VolatileKey&) = delete;
    bool Made() const { return made_; }
    bool RefusesLastingSubkeys() const {
        const std::wstring probe = key_ + L"\\probe";
        qualden::unique_hkey created;
        const LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, probe.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                               KEY_READ, nullptr, created.put(), nullptr);
        if (created) {
            created.reset();
            RegDeleteKeyW(HKEY_CLASSES_ROOT, probe.c_str());
        }
        return status == ERROR_CHILD_MUST_BE_VOLATILE;
    }

private:
    std::wstring key_;
    bool made_ = false;
};

}  // namespace

TEST(ComponentRegistration, Regsvr32RegistersTwiceAndUnregistersCleanly) {
    CheckNothingPublished();
    const struct {
        const char* step;
        bool unregister;
        bool publishedAfter;
    } rows[] = {
        {"register", false, true},
        {"register again", false, true},
        {"unregister", true, false},
        {"unregister again", true, false},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.step);
        EXPECT_EQ(Regsvr32(row.unregister), DWORD{0});
        if (row.publishedAfter)
            CheckPublished();
        else
            CheckNothingPublished();
    }
}

TEST(ComponentRegistration, UnregisteringLeavesWhatOthersAddedBeside) {
    EXPECT_EQ(Regsvr32(false), DWORD{0});
    const std::wstring foreignKey = kClassKey + L"\\Implemented Categories";
    const std::wstring otherVersion = kTypeLibKey + L"\\2.0";
    for (const auto& key : {foreignKey, otherVersion}) {
        qualden::unique_hkey created;
        EXPECT_EQ(
            RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, created.put(), nullptr),
            LSTATUS{ERROR_SUCCESS});
    }

    EXPECT_EQ(Regsvr32(true), DWORD{0});
    EXPECT_TRUE(KeyExists(foreignKey));
    EXPECT_TRUE(KeyExists(otherVersion));
    for (const auto& row : Published()) {
        qualden_test::Context context(Narrow(row.key), " ", row.name ? Narrow(row.name) : "(default)");
        EXPECT_TRUE(!StringValue(row.key, row.name).has_value());
    }
    EXPECT_TRUE(!KeyExists(kClassKey + L"\\InprocServer32"));
    EXPECT_TRUE(!KeyExists(kTypeLibKey + L"\\1.0"));
    EXPECT_TRUE(!KeyExists(kProgId));
    EXPECT_TRUE(!KeyExists(kInterfaceKey));

    for (const auto& key : {foreignKey, otherVersion}) RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, kClassKey.c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, kTypeLibKey.c_str());
    CheckNothingPublished();
}

// The other build's share of a registration shared by both: its type-library
// entry, and on 64-bit Windows the interface key of the other bitness's view,
// which RegisterTypeLib writes and the other build's callers need.
TEST(ComponentRegistration, UnregisteringKeepsTheOtherBuildsShare) {
    const bool wide = sizeof(void*) == 8;
    const REGSAM otherView = wide ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    const std::wstring otherBuild = kTypeLibKey + (wide ? L"\\1.0\\0\\win32" : L"\\1.0\\0\\win64");
    BOOL underWow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &underWow64);
    const bool twoViews = wide || underWow64;  // 32-bit Windows has one view of the classes
    EXPECT_EQ(Regsvr32(false), DWORD{0});
    const bool otherViewHeld = twoViews && KeyExists(kInterfaceKey, otherView);
    {
        qualden::unique_hkey created;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, otherBuild.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                  created.put(), nullptr),
                  LSTATUS{ERROR_SUCCESS});
    }

    EXPECT_EQ(Regsvr32(true), DWORD{0});
    EXPECT_TRUE(KeyExists(otherBuild));
    EXPECT_TRUE(!KeyExists(kClassKey));
    EXPECT_TRUE(!KeyExists(kProgId));
    if (twoViews) {
        EXPECT_EQ(KeyExists(kInterfaceKey, otherView), otherViewHeld);
    }

    // Now the other build goes too, by hand.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, otherBuild.c_str());
    {
        qualden::unique_hkey interfaces;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Interface", 0, KEY_ALL_ACCESS | otherView, interfaces.put()) ==
            ERROR_SUCCESS) {
            RegDeleteTreeW(interfaces.get(), kIid);
        }
    }
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kTypeLibKey.c_str());
    CheckNothingPublished();
}

// Copies of the library in folders of their own, with spaces in their names,
// removed at the end.
class Copies {
public:
    Copies() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const wchar_t* names[] = {L"qualden copy a", L"qualden copy b"};
        for (const wchar_t* name : names) {
            const std::wstring folder = std::wstring(temp) + name;
            CreateDirectoryW(folder.c_str(), nullptr);
            folders_.push_back(folder);
            paths_.push_back(folder + L"\\Qualden.dll");
            EXPECT_TRUE(CopyFileW(LibraryPath().c_str(), paths_.back().c_str(), FALSE));
        }
    }
    ~Copies() {
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            Regsvr32(true, paths_[i]);
            DeleteFileW(paths_[i].c_str());
            RemoveDirectoryW(folders_[i].c_str());
        }
    }
    Copies(const Copies&) = delete;
    Copies& operator=(const Copies&) = delete;
    const std::wstring& Path(std::size_t i) const { return paths_[i]; }

private:
    std::vector<std::wstring> folders_;
    std::vector<std::wstring> paths_;
};

// The registration names `path` as the server and as this build's type library.
// Whether the class's server and this build's type-library path name `path`.
bool ServerAndTypeLibraryName(const std::wstring& path) {
    const auto server = StringValue(kClassKey + L"\\InprocServer32", nullptr);
    const auto library =
        StringValue(kTypeLibKey + (sizeof(void*) == 8 ? L"\\1.0\\0\\win64" : L"\\1.0\\0\\win32"), nullptr);
    return server && library && SameText(*server, path) && SameText(*library, path);
}

bool RegisteredAs(const std::wstring& path) {
    return ServerAndTypeLibraryName(path) && KeyExists(kProgId) && KeyExists(kInterfaceKey);
}

TEST(ComponentRegistration, UnregisteringACopyElsewhereLeavesTheRegisteredOne) {
    CheckNothingPublished();
    Copies copies;
    std::wstring firstInCapitals = copies.Path(0);
    CharUpperBuffW(firstInCapitals.data(), static_cast<DWORD>(firstInCapitals.size()));
    const struct {
        const char* step;
        std::size_t copy;
        bool unregister;
        bool capitals;        // the same path in another letter case
        int registeredAfter;  // which copy the registry names afterwards; -1: none
    } rows[] = {
        {"register the first", 0, false, false, 0},
        {"unregister the second", 1, true, false, 0},
        {"unregister the second again", 1, true, false, 0},
        {"unregister the first", 0, true, false, -1},
        {"register the second", 1, false, false, 1},
        {"unregister the first", 0, true, false, 1},
        {"unregister the second", 1, true, false, -1},
        {"register the first", 0, false, false, 0},
        {"unregister the first in capitals", 0, true, true, -1},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.step);
        const std::wstring& path = row.capitals ? firstInCapitals : copies.Path(row.copy);
        EXPECT_EQ(Regsvr32(row.unregister, path), DWORD{0});
        if (row.registeredAfter < 0)
            CheckNothingPublished();
        else
            EXPECT_TRUE(RegisteredAs(copies.Path(static_cast<std::size_t>(row.registeredAfter))));
    }
}

// Registering a second copy that fails half-way must leave the first copy's
// registration as it was: the type library's path as well as the class's,
// though the system call that writes the type library takes nothing back.
TEST(ComponentRegistration, AFailedRegistrationOfAnotherCopyLeavesTheRegisteredOne) {
    CheckNothingPublished();
    Copies copies;
    EXPECT_EQ(Regsvr32(false, copies.Path(0)), DWORD{0});
    EXPECT_TRUE(RegisteredAs(copies.Path(0)));
    {
        EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId), LSTATUS{ERROR_SUCCESS});
        VolatileKey lock(kProgId);
        EXPECT_TRUE(lock.RefusesLastingSubkeys());
        EXPECT_TRUE(Regsvr32(false, copies.Path(1)) != 0);
        EXPECT_TRUE(ServerAndTypeLibraryName(copies.Path(0)));
    }
    // The ProgID back, from the copy that is registered.
    EXPECT_EQ(Regsvr32(false, copies.Path(0)), DWORD{0});
    EXPECT_TRUE(RegisteredAs(copies.Path(0)));
    EXPECT_EQ(Regsvr32(true, copies.Path(0)), DWORD{0});
    CheckNothingPublished();
}

std::wstring Environment(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

// A copy of the library in a folder of drive C: that a second drive letter
// leads to as well, made by the build (a subst on Windows): the same file
// through either path, so that it is this file's registration either way.
TEST(ComponentRegistration, UnregisteringThroughAnotherDriveLetterRemovesTheRegistration) {
    CheckNothingPublished();
    const std::wstring direct = Environment(L"QUALDEN_SUBSTITUTED_FOLDER") + L"\\Qualden.dll";
    const std::wstring substituted = Environment(L"QUALDEN_SUBSTITUTED_DRIVE") + L"\\Qualden.dll";
    EXPECT_TRUE(CopyFileW(LibraryPath().c_str(), direct.c_str(), FALSE));
    EXPECT_TRUE(GetFileAttributesW(substituted.c_str()) != INVALID_FILE_ATTRIBUTES);
    const struct {
        const char* story;
        const std::wstring& registered;
        const std::wstring& unregistered;
    } rows[] = {
        {"registered through the substituted drive, unregistered directly", substituted, direct},
        {"registered directly, unregistered through the substituted drive", direct, substituted},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(row.story);
        EXPECT_EQ(Regsvr32(false, row.registered), DWORD{0});
        EXPECT_TRUE(RegisteredAs(row.registered));
        EXPECT_EQ(Regsvr32(true, row.unregistered), DWORD{0});
        CheckNothingPublished();
        Regsvr32(true, row.registered);  // whatever a failure left
    }
    DeleteFileW(direct.c_str());
}

TEST(ComponentRegistration, RegistrationThatCannotWriteFailsAndTakesBackWhatItWrote) {
    const HRESULT refused = HRESULT_FROM_WIN32(ERROR_CHILD_MUST_BE_VOLATILE);
    const struct {
        const char* story;
        std::wstring locked;
        HRESULT wanted;  // S_OK: any failure will do
    } rows[] = {
        {"ProgID key refuses subkeys, after type library and class", kProgId, refused},
        {"class key refuses subkeys, after type library", kClassKey, refused},
        {"type library key refuses subkeys, first of all", kTypeLibKey, S_OK},
    };
    const ServerEntry registerServer = Entry("DllRegisterServer");
    for (const auto& row : rows) {
        qualden_test::Context context(row.story);
        VolatileKey lock(row.locked);
        EXPECT_TRUE(lock.Made());
        EXPECT_TRUE(lock.RefusesLastingSubkeys());
        const HRESULT hr = registerServer();
        EXPECT_TRUE(FAILED(hr));
        if (row.wanted != S_OK) {
            EXPECT_EQ(hr, row.wanted);
        }
        for (const auto& key : kTopKeys) {
            if (key == row.locked) continue;
            qualden_test::Context keyContext(Narrow(key));
            EXPECT_TRUE(!KeyExists(key));
        }
        // The other party's key is still there, as empty as it was.
        EXPECT_TRUE(KeyExists(row.locked));
        for (const auto& value : Published()) {
            if (value.key != row.locked) continue;
            EXPECT_TRUE(!StringValue(value.key, value.name).has_value());
        }
    }
    // With the way clear again, the same call succeeds.
    EXPECT_EQ(registerServer(), S_OK);
    CheckPublished();
    EXPECT_EQ(Entry("DllUnregisterServer")(), S_OK);
    CheckNothingPublished();
}

TEST(ComponentRegistration, Regsvr32ReportsAFailedRegistration) {
    VolatileKey lock(kClassKey);
    EXPECT_TRUE(lock.RefusesLastingSubkeys());
    const DWORD code = Regsvr32(false);
    EXPECT_TRUE(code != kDidNotRun);
    EXPECT_TRUE(code != 0);
    EXPECT_TRUE(!KeyExists(kTypeLibKey));
    EXPECT_TRUE(!KeyExists(kProgId));
}

int main(int argc, char** argv) {
    Apartment apartment;
    const int result = qualden_test::RunTests(argc, argv);
    Regsvr32(true);  // whatever a failed case left behind
    return result;
}
