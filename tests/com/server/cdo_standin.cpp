// A CDO stand-in for the tests, registered for the configuration and message classes: it writes down every call with
// what it was given, and fails the step that a test chooses with the HRESULT it chooses.
#include <windows.h>

// The interfaces that CDO's header uses come first, so that they stay outside its namespace.
// clang-format off
#include <oaidl.h>
#include <ocidl.h>
#include <adoint.h>
#include <cdosys.h>
// clang-format on

#include <cstdio>
#include <map>
#include <string>

namespace {

using CDO::IBodyPart;
using CDO::IBodyParts;
using CDO::IConfiguration;
using CDO::IMessage;
using namespace CDO;

constexpr GUID configuration_class = {0xCD000002, 0x8B95, 0x11D1, {0x82, 0xDB, 0x00, 0xC0, 0x4F, 0xB1, 0x62, 0x5D}};
constexpr GUID configuration_interface = {0xCD000022, 0x8B95, 0x11D1, {0x82, 0xDB, 0x00, 0xC0, 0x4F, 0xB1, 0x62, 0x5D}};
constexpr GUID message_class = {0xCD000001, 0x8B95, 0x11D1, {0x82, 0xDB, 0x00, 0xC0, 0x4F, 0xB1, 0x62, 0x5D}};
constexpr GUID message_interface = {0xCD000020, 0x8B95, 0x11D1, {0x82, 0xDB, 0x00, 0xC0, 0x4F, 0xB1, 0x62, 0x5D}};
constexpr std::wstring_view field_namespace = L"http://schemas.microsoft.com/cdo/configuration/";

std::string record;
std::map<std::string, HRESULT> failures;  // by step
long live_objects = 0;

std::string ansi(const wchar_t* text, std::size_t length) {
    if (length == 0) return {};
    std::string result(WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr),
                       '\0');
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), result.data(), static_cast<int>(result.size()),
                        nullptr, nullptr);
    return result;
}
std::string ansi(BSTR text) { return text ? ansi(text, SysStringLen(text)) : std::string(); }

// Control characters as escapes, so that line ends show.
std::string shown(BSTR text) {
    std::string result = "[";
    for (const char c : ansi(text)) {
        if (c == '\r') {
            result += "\\r";
        } else if (c == '\n') {
            result += "\\n";
        } else {
            result += c;
        }
    }
    return result + "]";
}

HRESULT step(const std::string& name, const std::string& detail = {}) {
    record += detail.empty() ? name : name + " " + detail;
    record += '\n';
    const auto found = failures.find(name);
    return found == failures.end() ? S_OK : found->second;
}

template <typename Interface>
class Object : public Interface {
public:
    explicit Object(const GUID& own = GUID_NULL) : own_(own) { ++live_objects; }
    virtual ~Object() { --live_objects; }

    HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || (own_ != GUID_NULL && iid == own_)) {
            *object = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return ++references_; }
    ULONG WINAPI Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT WINAPI GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT WINAPI GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT WINAPI GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT WINAPI Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

private:
    GUID own_;
    ULONG references_ = 1;
};

std::string value_text(const VARIANT& value) {
    switch (value.vt) {
        case VT_I4: return "VT_I4 " + std::to_string(value.lVal);
        case VT_BOOL: return std::string("VT_BOOL ") + (value.boolVal == VARIANT_TRUE ? "true" : "false");
        case VT_BSTR: return "VT_BSTR " + shown(value.bstrVal);
        default: return "type " + std::to_string(value.vt);
    }
}

class RecordingField : public Object<ADOField> {
public:
    explicit RecordingField(std::string name) : name_(std::move(name)) {}
    HRESULT WINAPI put_Value(VARIANT value) override {
        return step("IField put_Value", name_ + " " + value_text(value));
    }
    HRESULT WINAPI get_Status(long*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_ActualSize(ADO_LONGPTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Attributes(long*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_DefinedSize(ADO_LONGPTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Type(DataTypeEnum*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Value(VARIANT*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Precision(BYTE*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_NumericScale(BYTE*) override { return E_NOTIMPL; }
    HRESULT WINAPI AppendChunk(VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI GetChunk(long, VARIANT*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_OriginalValue(VARIANT*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_UnderlyingValue(VARIANT*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_DataFormat(IUnknown**) override { return E_NOTIMPL; }
    HRESULT WINAPI putref_DataFormat(IUnknown*) override { return E_NOTIMPL; }
    HRESULT WINAPI put_Precision(BYTE) override { return E_NOTIMPL; }
    HRESULT WINAPI put_NumericScale(BYTE) override { return E_NOTIMPL; }
    HRESULT WINAPI put_Type(DataTypeEnum) override { return E_NOTIMPL; }
    HRESULT WINAPI put_DefinedSize(ADO_LONGPTR) override { return E_NOTIMPL; }
    HRESULT WINAPI put_Attributes(long) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Properties(ADOProperties**) override { return E_NOTIMPL; }

private:
    std::string name_;
};

class RecordingFields : public Object<ADOFields> {
public:
    HRESULT WINAPI get_Item(VARIANT index, ADOField** field) override {
        *field = nullptr;
        std::wstring_view name =
            index.vt == VT_BSTR ? std::wstring_view(index.bstrVal, SysStringLen(index.bstrVal)) : std::wstring_view();
        const bool ours = name.starts_with(field_namespace);
        if (ours) name.remove_prefix(field_namespace.size());
        const std::string shown_name =
            ours ? ansi(name.data(), name.size()) : "[" + ansi(name.data(), name.size()) + "]";
        if (const HRESULT result = step("IFields get_Item", shown_name); FAILED(result)) return result;
        *field = new RecordingField(shown_name);
        return S_OK;
    }
    HRESULT WINAPI Update() override { return step("IFields Update"); }
    HRESULT WINAPI Append(BSTR, DataTypeEnum, ADO_LONGPTR, FieldAttributeEnum, VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI Resync(ResyncEnum) override { return E_NOTIMPL; }
    HRESULT WINAPI CancelUpdate() override { return E_NOTIMPL; }
    HRESULT WINAPI _Append(BSTR, DataTypeEnum, ADO_LONGPTR, FieldAttributeEnum) override { return E_NOTIMPL; }
    HRESULT WINAPI Delete(VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Count(long*) override { return E_NOTIMPL; }
    HRESULT WINAPI _NewEnum(IUnknown**) override { return E_NOTIMPL; }
    HRESULT WINAPI Refresh() override { return E_NOTIMPL; }
};

class Configuration : public Object<IConfiguration> {
public:
    Configuration() : Object(configuration_interface) {}
    HRESULT WINAPI get_Fields(ADOFields** fields) override {
        *fields = nullptr;
        if (const HRESULT result = step("IConfiguration get_Fields"); FAILED(result)) return result;
        *fields = new RecordingFields;
        return S_OK;
    }
    HRESULT WINAPI Load(CdoConfigSource, BSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI GetInterface(BSTR, IDispatch**) override { return E_NOTIMPL; }
};

class BodyPart : public Object<IBodyPart> {
public:
    HRESULT WINAPI put_ContentMediaType(BSTR type) override {
        return step("IBodyPart put_ContentMediaType", shown(type));
    }
    HRESULT WINAPI put_ContentTransferEncoding(BSTR encoding) override {
        return step("IBodyPart put_ContentTransferEncoding", shown(encoding));
    }
    HRESULT WINAPI get_BodyParts(IBodyParts**) override { return E_NOTIMPL; }
    HRESULT WINAPI get_ContentTransferEncoding(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_ContentMediaType(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Fields(Fields**) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Charset(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI put_Charset(BSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI get_FileName(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_DataSource(IDataSource**) override { return E_NOTIMPL; }
    HRESULT WINAPI get_ContentClass(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI put_ContentClass(BSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI get_ContentClassName(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI put_ContentClassName(BSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Parent(IBodyPart**) override { return E_NOTIMPL; }
    HRESULT WINAPI AddBodyPart(__LONG32, IBodyPart**) override { return E_NOTIMPL; }
    HRESULT WINAPI SaveToFile(BSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI GetEncodedContentStream(_Stream**) override { return E_NOTIMPL; }
    HRESULT WINAPI GetDecodedContentStream(_Stream**) override { return E_NOTIMPL; }
    HRESULT WINAPI GetStream(_Stream**) override { return E_NOTIMPL; }
    HRESULT WINAPI GetFieldParameter(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI GetInterface(BSTR, IDispatch**) override { return E_NOTIMPL; }
};

class BodyParts : public Object<IBodyParts> {
public:
    HRESULT WINAPI DeleteAll() override { return step("IBodyParts DeleteAll"); }
    HRESULT WINAPI get_Count(__LONG32*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Item(__LONG32, IBodyPart**) override { return E_NOTIMPL; }
    HRESULT WINAPI get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
    HRESULT WINAPI Delete(VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI Add(__LONG32, IBodyPart**) override { return E_NOTIMPL; }
};

class Message : public Object<IMessage> {
public:
    Message() : Object(message_interface) {}
    HRESULT WINAPI putref_Configuration(IConfiguration* configuration) override {
        return step("IMessage putref_Configuration", configuration ? "given" : "none");
    }
    HRESULT WINAPI put_From(BSTR text) override { return step("IMessage put_From", shown(text)); }
    HRESULT WINAPI put_To(BSTR text) override { return step("IMessage put_To", shown(text)); }
    HRESULT WINAPI put_CC(BSTR text) override { return step("IMessage put_CC", shown(text)); }
    HRESULT WINAPI put_BCC(BSTR text) override { return step("IMessage put_BCC", shown(text)); }
    HRESULT WINAPI put_ReplyTo(BSTR text) override { return step("IMessage put_ReplyTo", shown(text)); }
    HRESULT WINAPI put_Subject(BSTR text) override { return step("IMessage put_Subject", shown(text)); }
    HRESULT WINAPI put_TextBody(BSTR text) override { return step("IMessage put_TextBody", shown(text)); }
    HRESULT WINAPI put_MDNRequested(VARIANT_BOOL requested) override {
        return step("IMessage put_MDNRequested", requested == VARIANT_TRUE ? "true" : "false");
    }
    HRESULT WINAPI AddAttachment(BSTR path, BSTR user, BSTR password, IBodyPart** part) override {
        *part = nullptr;
        const HRESULT result =
            step("IMessage AddAttachment", shown(path) + " user=" + shown(user) + " password=" + shown(password));
        if (FAILED(result)) return result;
        *part = new BodyPart;
        return S_OK;
    }
    HRESULT WINAPI get_Attachments(IBodyParts** parts) override {
        *parts = nullptr;
        if (const HRESULT result = step("IMessage get_Attachments"); FAILED(result)) return result;
        *parts = new BodyParts;
        return S_OK;
    }
    HRESULT WINAPI Send() override { return step("IMessage Send"); }
    HRESULT WINAPI get_BCC(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_CC(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_FollowUpTo(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI put_FollowUpTo(BSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI get_From(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Keywords(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI put_Keywords(BSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI get_MimeFormatted(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT WINAPI put_MimeFormatted(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Newsgroups(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI put_Newsgroups(BSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Organization(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI put_Organization(BSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI get_ReceivedTime(DATE*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_ReplyTo(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_DSNOptions(CdoDSNOptions*) override { return E_NOTIMPL; }
    HRESULT WINAPI put_DSNOptions(CdoDSNOptions) override { return E_NOTIMPL; }
    HRESULT WINAPI get_SentOn(DATE*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Subject(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_To(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_TextBody(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_HTMLBody(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI put_HTMLBody(BSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Sender(BSTR*) override { return E_NOTIMPL; }
    HRESULT WINAPI put_Sender(BSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Configuration(IConfiguration**) override { return E_NOTIMPL; }
    HRESULT WINAPI put_Configuration(IConfiguration*) override { return E_NOTIMPL; }
    HRESULT WINAPI get_AutoGenerateTextBody(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT WINAPI put_AutoGenerateTextBody(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT WINAPI get_EnvelopeFields(Fields**) override { return E_NOTIMPL; }
    HRESULT WINAPI get_TextBodyPart(IBodyPart**) override { return E_NOTIMPL; }
    HRESULT WINAPI get_HTMLBodyPart(IBodyPart**) override { return E_NOTIMPL; }
    HRESULT WINAPI get_BodyPart(IBodyPart**) override { return E_NOTIMPL; }
    HRESULT WINAPI get_DataSource(IDataSource**) override { return E_NOTIMPL; }
    HRESULT WINAPI get_Fields(Fields**) override { return E_NOTIMPL; }
    HRESULT WINAPI get_MDNRequested(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT WINAPI AddRelatedBodyPart(BSTR, BSTR, CdoReferenceType, BSTR, BSTR, IBodyPart**) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI CreateMHTMLBody(BSTR, CdoMHTMLFlags, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI Forward(IMessage**) override { return E_NOTIMPL; }
    HRESULT WINAPI Post() override { return E_NOTIMPL; }
    HRESULT WINAPI PostReply(IMessage**) override { return E_NOTIMPL; }
    HRESULT WINAPI Reply(IMessage**) override { return E_NOTIMPL; }
    HRESULT WINAPI ReplyAll(IMessage**) override { return E_NOTIMPL; }
    HRESULT WINAPI GetStream(_Stream**) override { return E_NOTIMPL; }
    HRESULT WINAPI GetInterface(BSTR, IDispatch**) override { return E_NOTIMPL; }
};

class Factory : public IClassFactory {
public:
    explicit Factory(const GUID& made) : made_(made) {}
    HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return 2; }
    ULONG WINAPI Release() override { return 1; }
    HRESULT WINAPI CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        const bool configuration = made_ == configuration_class;
        if (const HRESULT result =
                step(configuration ? "CoCreateInstance IConfiguration" : "CoCreateInstance IMessage");
            FAILED(result)) {
            return result;
        }
        IUnknown* made = configuration ? static_cast<IUnknown*>(new Configuration) : new Message;
        const HRESULT result = made->QueryInterface(iid, object);
        made->Release();
        return result;
    }
    HRESULT WINAPI LockServer(BOOL) override { return S_OK; }

private:
    GUID made_;
};

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** result) {
    static Factory configurations(configuration_class), messages(message_class);
    *result = nullptr;
    if (clsid == configuration_class) return configurations.QueryInterface(iid, result);
    if (clsid == message_class) return messages.QueryInterface(iid, result);
    return CLASS_E_CLASSNOTAVAILABLE;
}

__declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }

// For the tests.
__declspec(dllexport) void StandInReset() {
    record.clear();
    failures.clear();
}
__declspec(dllexport) void StandInFail(const char* step, HRESULT result) { failures[step] = result; }
__declspec(dllexport) const char* StandInRecord() { return record.c_str(); }
__declspec(dllexport) long StandInLiveObjects() { return live_objects; }
}
