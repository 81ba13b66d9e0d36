// The assembly manifest beside Qualden.dll against that very file: every
// value the manifest states is what the library itself says (its PE header,
// the type library inside it, its version resource and export directory) or
// what its registration writes, never what the build fed the manifest. Wine
// binds an assembly whatever architecture its manifest names; Windows does
// not.
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <windows.h>
#include <objidl.h>
#include <xmllite.h>

#include "bound_library.h"
#include "component_support.h"
#include "gtest_support.h"
#include "pe_image.h"
#include "program_paths.h"

using namespace qualden_test;

namespace {

constexpr wchar_t kAssemblyNamespace[] = L"urn:schemas-microsoft-com:asm.v1";

// The manifest beside the library, as the loader finds a private assembly:
// its file name is the assembly's name.
constexpr wchar_t kAssemblyName[] = L"Qualden";

struct Element {
    std::wstring namespaceUri;
    std::map<std::wstring, std::wstring> attributes;
};

// The manifest's elements by their path from the root ("assembly/file"),
// each path with every element found there.
using Elements = std::map<std::wstring, std::vector<Element>>;

Elements ReadManifest(const std::wstring& path, qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    Elements elements;
    std::ifstream file(path.c_str(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(!bytes.empty());
    qualden::com_ptr<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
    if (!stream || bytes.empty()) return elements;
    ULONG written = 0;
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);

    using CreateXmlReaderEntry = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
    const HMODULE xmllite = LoadLibraryExW(L"xmllite.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    const auto create = xmllite ? reinterpret_cast<CreateXmlReaderEntry>(
                                      reinterpret_cast<void*>(GetProcAddress(xmllite, "CreateXmlReader")))
                                : nullptr;
    EXPECT_TRUE(create != nullptr);
    if (create == nullptr) return elements;
    qualden::com_ptr<IXmlReader> reader;
    EXPECT_EQ(create(__uuidof(IXmlReader), reader.put_void(), nullptr), S_OK);
    if (!reader) return elements;
    reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    EXPECT_EQ(reader->SetInput(stream.get()), S_OK);

    std::vector<std::wstring> names;  // of the open elements, the root first
    XmlNodeType type;
    HRESULT hr;
    while ((hr = reader->Read(&type)) == S_OK) {
        if (type != XmlNodeType_Element) continue;
        UINT depth = 0;
        const wchar_t* name = nullptr;
        const wchar_t* uri = nullptr;
        reader->GetDepth(&depth);
        reader->GetLocalName(&name, nullptr);
        reader->GetNamespaceUri(&uri, nullptr);
        names.resize(depth);
        names.push_back(name);
        std::wstring elementPath;
        for (const auto& part : names) elementPath += (elementPath.empty() ? L"" : L"/") + part;
        Element element{uri, {}};
        for (HRESULT more = reader->MoveToFirstAttribute(); more == S_OK; more = reader->MoveToNextAttribute()) {
            const wchar_t* attribute = nullptr;
            const wchar_t* value = nullptr;
            reader->GetLocalName(&attribute, nullptr);
            reader->GetValue(&value, nullptr);
            if (!reader->IsDefault()) element.attributes[attribute] = value;
        }
        elements[elementPath].push_back(element);
    }
    EXPECT_EQ(hr, S_FALSE);  // the end of a well-formed document
    return elements;
}

// What the library file and its registration say.
struct Facts {
    std::wstring architecture;
    std::wstring fileName;
    std::wstring version;
    std::wstring libid;
    std::wstring typeLibraryVersion;
    std::wstring clsid;
    std::wstring iid;
    std::wstring interfaceName;
    std::wstring progId;
    std::wstring threadingModel;
    std::wstring proxyStub;
};

// The assembly's name for each processor a PE header names.
std::wstring ArchitectureOf(WORD machine) {
    switch (machine) {
        case IMAGE_FILE_MACHINE_I386:
            return L"x86";
        case IMAGE_FILE_MACHINE_AMD64:
            return L"amd64";
        case IMAGE_FILE_MACHINE_ARM64:
            return L"arm64";
        default:
            return L"(machine " + std::to_wstring(machine) + L")";
    }
}

std::wstring FromPeHeader(HMODULE module) {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return ArchitectureOf(nt->FileHeader.Machine);
}

// a.b.c.d from the version resource's fixed part.
std::wstring FromVersionResource(const std::wstring& path) {
    DWORD ignored = 0;
    std::string block(GetFileVersionInfoSizeW(path.c_str(), &ignored), '\0');
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (block.empty() || !GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr)
        return L"(no version)";
    return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) +
           L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(fixed->dwFileVersionLS));
}

// The library's identifiers, its version, and the class's default interface,
// from the type library inside the file.
void FromTypeLibrary(const std::wstring& path, Facts& facts, qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    qualden::com_ptr<ITypeLib> library;
    EXPECT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put()), S_OK);
    if (!library) return;
    TLIBATTR* attributes = nullptr;
    EXPECT_EQ(library->GetLibAttr(&attributes), S_OK);
    if (attributes) {
        facts.libid = Text(attributes->guid);
        facts.typeLibraryVersion =
            std::to_wstring(attributes->wMajorVerNum) + L"." + std::to_wstring(attributes->wMinorVerNum);
        library->ReleaseTLibAttr(attributes);
    }
    for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
        TYPEKIND kind;
        qualden::com_ptr<ITypeInfo> coclass;
        if (FAILED(library->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS ||
            FAILED(library->GetTypeInfo(i, coclass.put())))
            continue;
        facts.clsid = GuidOf(coclass.get());
        TYPEATTR* type = nullptr;
        if (FAILED(coclass->GetTypeAttr(&type))) continue;
        const WORD implemented = type->cImplTypes;
        coclass->ReleaseTypeAttr(type);
        for (UINT j = 0; j < implemented; ++j) {
            INT flags = 0;
            HREFTYPE reference = 0;
            qualden::com_ptr<ITypeInfo> defaultInterface;
            if (FAILED(coclass->GetImplTypeFlags(j, &flags)) || (flags & IMPLTYPEFLAG_FDEFAULT) == 0 ||
                (flags & IMPLTYPEFLAG_FSOURCE) != 0 || FAILED(coclass->GetRefTypeOfImplType(j, &reference)) ||
                FAILED(coclass->GetRefTypeInfo(reference, defaultInterface.put())))
                continue;
            facts.iid = GuidOf(defaultInterface.get());
            facts.interfaceName = NameOf(defaultInterface.get());
        }
    }
}

// The library's own registration, written below a key of this test's
// instead of HKEY_CLASSES_ROOT (RegOverridePredefKey), so that what it reads
// is what this registration wrote. A 64-bit RegisterTypeLib also writes the
// interface into the 32-bit view, past the override: the unregistration,
// under the same override, takes that back.
class CapturedRegistration {
public:
    CapturedRegistration() {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, Key().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, root_.put(),
                            nullptr) != ERROR_SUCCESS)
            return;
        result_ = Overridden("DllRegisterServer");
    }
    ~CapturedRegistration() {
        if (!root_) return;
        Overridden("DllUnregisterServer");
        root_.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, Key().c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, Key().c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, kParent);  // unless another process's is there
    }
    CapturedRegistration(const CapturedRegistration&) = delete;
    CapturedRegistration& operator=(const CapturedRegistration&) = delete;

    HRESULT result() const { return result_; }
    // A value the registration wrote below `key`; empty when it wrote none.
    std::wstring Value(const std::wstring& key, const wchar_t* name) const {
        if (!root_) return {};
        return StringValue(key, name, root_.get()).value_or(std::wstring());
    }

private:
    static constexpr wchar_t kParent[] = L"Software\\Qualden tests";
    static std::wstring Key() {
        return std::wstring(kParent) + L"\\registration " + std::to_wstring(GetCurrentProcessId());
    }

    HRESULT Overridden(const char* entry) const {
        using Entry = HRESULT(WINAPI*)();
        const auto call = BindExport<Entry>(LibraryModule(), entry);
        RegOverridePredefKey(HKEY_CLASSES_ROOT, root_.get());
        const HRESULT hr = call();
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        return hr;
    }

    qualden::unique_hkey root_;
    HRESULT result_ = E_FAIL;
};

Facts FromTheLibrary(qualden_test::Where where = {}) {
    const qualden_test::CalledFrom scope(where);
    Facts facts;
    const std::wstring path = LibraryPath();
    facts.architecture = FromPeHeader(LibraryModule());
    const std::string exportName = MappedImage(LibraryModule()).Exports().moduleName;
    facts.fileName.assign(exportName.begin(), exportName.end());
    // The name the file ships under is the one it gives itself.
    EXPECT_TRUE(SameText(facts.fileName, path.substr(path.find_last_of(L'\\') + 1)));
    facts.version = FromVersionResource(path);
    FromTypeLibrary(path, facts);

    const CapturedRegistration registration;
    EXPECT_EQ(registration.result(), S_OK);
    facts.progId = registration.Value(L"CLSID\\" + facts.clsid + L"\\ProgID", nullptr);
    facts.threadingModel = registration.Value(L"CLSID\\" + facts.clsid + L"\\InprocServer32", L"ThreadingModel");
    facts.proxyStub = registration.Value(L"Interface\\" + facts.iid + L"\\ProxyStubClsid32", nullptr);
    return facts;
}

}  // namespace

TEST(ComponentManifest, TheManifestDescribesTheLibraryBesideIt) {
    const Facts facts = FromTheLibrary();
    const Elements elements = ReadManifest(OwnFolder() + kAssemblyName + L".manifest");
    const struct {
        const wchar_t* element;
        const wchar_t* attribute;
        std::wstring wanted;
    } rows[] = {
        {L"assembly", L"manifestVersion", L"1.0"},
        {L"assembly/assemblyIdentity", L"type", L"win32"},
        {L"assembly/assemblyIdentity", L"name", kAssemblyName},
        {L"assembly/assemblyIdentity", L"version", facts.version},
        {L"assembly/assemblyIdentity", L"processorArchitecture", facts.architecture},
        {L"assembly/file", L"name", facts.fileName},
        {L"assembly/file/comClass", L"clsid", facts.clsid},
        {L"assembly/file/comClass", L"progid", facts.progId},
        {L"assembly/file/comClass", L"threadingModel", facts.threadingModel},
        {L"assembly/file/comClass", L"tlbid", facts.libid},
        {L"assembly/file/typelib", L"tlbid", facts.libid},
        {L"assembly/file/typelib", L"version", facts.typeLibraryVersion},
        {L"assembly/comInterfaceExternalProxyStub", L"name", facts.interfaceName},
        {L"assembly/comInterfaceExternalProxyStub", L"iid", facts.iid},
        {L"assembly/comInterfaceExternalProxyStub", L"tlbid", facts.libid},
        {L"assembly/comInterfaceExternalProxyStub", L"proxyStubClsid32", facts.proxyStub},
    };
    for (const auto& row : rows) {
        qualden_test::Context context(Show(std::wstring(row.element)), " ", Show(std::wstring(row.attribute)));
        EXPECT_TRUE(!row.wanted.empty());
        const auto found = elements.find(row.element);
        EXPECT_TRUE(found != elements.end() && found->second.size() == 1);
        if (found == elements.end() || found->second.empty()) continue;
        const auto& attributes = found->second.front().attributes;
        const auto value = attributes.find(row.attribute);
        const std::wstring got = value == attributes.end() ? L"(none)" : value->second;
        // Windows reads identifiers, names and the architecture without regard to case.
        if (!SameText(got, row.wanted)) {
            EXPECT_EQ(got, row.wanted);
        }
    }
    for (const auto& [path, found] : elements) {
        qualden_test::Context context(Show(path));
        for (const Element& element : found) EXPECT_EQ(element.namespaceUri, std::wstring(kAssemblyNamespace));
    }
}
