// The version resources of both binaries, as Explorer's properties page and
// the installed-programs list read them: who made the file and its
// copyright, beside the fields the other tests check.

#include <string>

#include "gtest_support.h"
#include "program_paths.h"

namespace {

TEST(VersionFields, BothBinariesNameTheirAuthors) {
    const struct {
        const wchar_t* file;
        const wchar_t* block;  // language and code page of its strings
        const wchar_t* key;
        const wchar_t* wanted;
    } rows[] = {
        {L"Qualden.dll", L"040904B0", L"CompanyName", L"the Qualden authors"},
        {L"Qualden.dll", L"040904B0", L"LegalCopyright", L"Copyright (c) the Qualden authors"},
        {L"Varnick.exe", L"080404B0", L"CompanyName", L"the Qualden authors"},
        {L"Varnick.exe", L"080404B0", L"LegalCopyright", L"Copyright (c) the Qualden authors"},
    };
    for (const auto& row : rows) {
        const std::wstring path = qualden_test::OwnFolder() + row.file;
        const std::wstring query = std::wstring(L"\\StringFileInfo\\") + row.block + L"\\" + row.key;
        qualden_test::Context context(qualden_test::Show(query), " of ", qualden_test::Show(path));
        DWORD ignored = 0;
        std::string block(GetFileVersionInfoSizeW(path.c_str(), &ignored), '\0');
        EXPECT_TRUE(!block.empty());
        if (block.empty()) continue;
        EXPECT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
        void* value = nullptr;
        UINT length = 0;
        const BOOL present = VerQueryValueW(block.data(), query.c_str(), &value, &length);
        EXPECT_TRUE(present);
        if (present && value) {
            EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), std::wstring(row.wanted));
        }
    }
}

}  // namespace
