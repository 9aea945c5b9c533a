// A messaging library for the tests: it writes down every call with what it was given, answers from a small address
// book, and fails the calls a test chooses. Built once complete and once without the name lookup.
#include <windows.h>

#include <mapi.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>

namespace {

struct Entry {
    ULONG code = SUCCESS_SUCCESS;
    std::string name, address;
};

std::string record;
std::map<std::string, Entry> book;
std::map<std::string, ULONG> failures;  // by the call's name
long live_entries = 0;
LHANDLE next_session = 1;

ULONG answer(const char* call) {
    const auto found = failures.find(call);
    return found == failures.end() ? SUCCESS_SUCCESS : found->second;
}

std::string shown(const char* text) { return text ? "[" + std::string(text) + "]" : "none"; }
std::string shown(const void* bytes, ULONG size) {
    return bytes ? "[" + std::string(static_cast<const char*>(bytes), size) + "]" : "none";
}

void note(const std::string& line) {
    record += line;
    record += '\n';
}

std::string number(unsigned long value, const char* format = "%lu") {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

const char* class_name(ULONG recipient_class) {
    switch (recipient_class) {
        case MAPI_ORIG: return "from";
        case MAPI_TO: return "to";
        case MAPI_CC: return "cc";
        case MAPI_BCC: return "bcc";
        default: return "class?";
    }
}

void note_recipient(const MapiRecipDesc& recipient) {
    note("  " + std::string(class_name(recipient.ulRecipClass)) + " " + shown(recipient.lpszName) + " " +
         shown(recipient.lpszAddress) + (recipient.ulEIDSize || recipient.lpEntryID ? " entry-id" : ""));
}

}  // namespace

extern "C" {

__declspec(dllexport) ULONG WINAPI
    MAPILogon(ULONG_PTR window, LPSTR profile, LPSTR password, FLAGS flags, ULONG, LPLHANDLE session) {
    note("MAPILogon window=" + std::string(window ? "frame" : "none") + " profile=" + shown(profile) +
         " password=" + shown(password) + " flags=" + number(flags, "0x%lx"));
    const ULONG code = answer("MAPILogon");
    *session = code == SUCCESS_SUCCESS ? next_session++ : 0;
    return code;
}

__declspec(dllexport) ULONG WINAPI MAPILogoff(LHANDLE session, ULONG_PTR, FLAGS, ULONG) {
    note("MAPILogoff session=" + number(static_cast<unsigned long>(session)));
    return answer("MAPILogoff");
}

__declspec(dllexport) ULONG WINAPI MAPIFreeBuffer(LPVOID buffer) {
    if (!buffer) return MAPI_E_FAILURE;
    --live_entries;
    operator delete(buffer);
    return SUCCESS_SUCCESS;
}

#ifndef KOV_LACKS_RESOLVE_NAME
__declspec(dllexport) ULONG WINAPI
    MAPIResolveName(LHANDLE session, ULONG_PTR, LPSTR name, FLAGS, ULONG, lpMapiRecipDesc* entry) {
    note("MAPIResolveName session=" + number(static_cast<unsigned long>(session)) + " " + shown(name));
    const auto found = book.find(name ? name : "");
    if (found == book.end()) return MAPI_E_UNKNOWN_RECIPIENT;
    if (found->second.code != SUCCESS_SUCCESS) return found->second.code;
    // One block holds the entry and its texts, as one free gives it back.
    const Entry& known = found->second;
    const std::size_t size = sizeof(MapiRecipDesc) + known.name.size() + known.address.size() + 2;
    char* const block = static_cast<char*>(operator new(size));
    auto* const resolved = new (block) MapiRecipDesc{};
    char* const texts = block + sizeof(MapiRecipDesc);
    std::memcpy(texts, known.name.c_str(), known.name.size() + 1);
    std::memcpy(texts + known.name.size() + 1, known.address.c_str(), known.address.size() + 1);
    resolved->ulRecipClass = MAPI_TO;
    resolved->lpszName = texts;
    resolved->lpszAddress = known.address.empty() ? nullptr : texts + known.name.size() + 1;
    ++live_entries;
    *entry = resolved;
    return SUCCESS_SUCCESS;
}
#endif

__declspec(dllexport) ULONG WINAPI
    MAPISendMail(LHANDLE session, ULONG_PTR window, lpMapiMessage message, FLAGS flags, ULONG) {
    note("MAPISendMail session=" + number(static_cast<unsigned long>(session)) +
         " window=" + std::string(window ? "frame" : "none") + " flags=" + number(flags, "0x%lx") +
         " message flags=" + number(message->flFlags, "0x%lx"));
    note("  subject " + shown(message->lpszSubject));
    note("  text " + shown(message->lpszNoteText));
    if (message->lpszMessageType || message->lpszDateReceived || message->lpszConversationID) note("  extra fields");
    if (message->lpOriginator) note_recipient(*message->lpOriginator);
    for (ULONG at = 0; at < message->nRecipCount; ++at) note_recipient(message->lpRecips[at]);
    for (ULONG at = 0; at < message->nFileCount; ++at) {
        const MapiFileDesc& file = message->lpFiles[at];
        std::string line = "  file position=" + number(file.nPosition, "%ld") + " flags=" + number(file.flFlags) +
                           " path=" + shown(file.lpszPathName) + " name=" + shown(file.lpszFileName);
        if (const auto* type = static_cast<const MapiFileTagExt*>(file.lpFileType)) {
            line +=
                " tag=" + shown(type->lpTag, type->cbTag) + " encoding=" + shown(type->lpEncoding, type->cbEncoding);
        }
        note(line);
    }
    return answer("MAPISendMail");
}

// For the tests.
__declspec(dllexport) void StandInReset() {
    record.clear();
    book.clear();
    failures.clear();
}
__declspec(dllexport) void StandInFail(const char* call, ULONG code) { failures[call] = code; }
// A name the book knows; with a code it answers that code for it instead.
__declspec(dllexport) void StandInAddName(const char* text, const char* name, const char* address, ULONG code) {
    book[text] = {code, name, address};
}
__declspec(dllexport) const char* StandInRecord() { return record.c_str(); }
__declspec(dllexport) long StandInLiveEntries() { return live_entries; }
}
