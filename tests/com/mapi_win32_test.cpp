#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <kov/mail.h>
#include <kov/properties.h>

#include "com/mail/mail_object.h"
#include "com/mail/mail_transports.h"
#include "objects/properties.h"
#include "runtime/display_hook.h"
#include "screen/dialogue/screen_manager.h"
#include "support/scratch_directory.h"
#include "support/session_test.h"

namespace kov {
namespace {

const bool mail_registered = (rt_add_area_lifecycle(mail_startup, mail_shutdown), true);

// The test's hold on a recording messaging library, the same module that the transport loads.
class StandIn {
public:
    explicit StandIn(const char* path) : module_(LoadLibraryA(path)) { call<void (*)()>("StandInReset")(); }
    ~StandIn() { FreeLibrary(module_); }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    std::string record() const { return call<const char* (*)()>("StandInRecord")(); }
    void clear() const {
        // Keeps the book and the failures.
        record_ = record().size();
    }
    std::string news() const { return record().substr(record_); }
    void fail(const char* entry, ULONG code) const { call<void (*)(const char*, ULONG)>("StandInFail")(entry, code); }
    void add(const char* text, const char* name, const char* address, ULONG code = 0) const {
        call<void (*)(const char*, const char*, const char*, ULONG)>("StandInAddName")(text, name, address, code);
    }
    long live_entries() const { return call<long (*)()>("StandInLiveEntries")(); }

private:
    template <typename Function>
    Function call(const char* name) const {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    HMODULE module_;
    mutable std::size_t record_ = 0;
};

// Under Wine a library of the system's name loads Wine's own unless told otherwise, even from a full path. An empty
// order disables a program. The prefix outlives the test and serves the next one, so the setting goes when the test
// ends, however it ends.
class LoadOrder {
public:
    LoadOrder(const char* module, const char* order) : module_(module), set_(write(module, order)) {}
    ~LoadOrder() { write(module_, nullptr); }
    LoadOrder(const LoadOrder&) = delete;
    LoadOrder& operator=(const LoadOrder&) = delete;

    bool set() const { return set_; }

private:
    static bool write(const char* module, const char* order) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            return false;
        }
        const LSTATUS status = order ? RegSetValueExA(key, module, 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                                                      static_cast<DWORD>(std::strlen(order) + 1))
                                     : RegDeleteValueA(key, module);
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }

    const char* module_;
    bool set_;
};

class MailSession : public test::SessionTest {
protected:
    ~MailSession() override { mail_mapi_library = "mapi32.dll"; }

    static int set(int property, std::string value, int object = PR_MAIL_SYSTEM) {
        return prop_store({object, property}, PropValue(std::move(value)));
    }
    static int set(int property, int value, int object = PR_MAIL_SYSTEM) {
        return prop_store({object, property}, PropValue(value));
    }
    static std::string text(int property) { return prop_fetch_str({PR_MAIL_SYSTEM, property}).value_or("<error>"); }
    static int integer(int property) { return prop_fetch_int({PR_MAIL_SYSTEM, property}); }

    // Sends a message to these recipients.
    static int send_to(const std::string& to) {
        const int mail = sm_mail_new("");
        EXPECT_EQ(set(PR_MAIL_TO, to, mail), 0);
        return sm_mail_send(mail);
    }

    std::string write_file(const std::string& name) {
        const std::string path = (std::filesystem::path(scratch.path()) / name).string();
        std::ofstream(path) << "content";
        return path;
    }

    test::ScratchDirectory scratch;
};

class MapiTest : public MailSession {
protected:
    MapiTest() { mail_mapi_library = KOV_MAPI_STANDIN; }

    const LoadOrder native_first{"mapi32", "native,builtin"};
    StandIn library{KOV_MAPI_STANDIN};
};

TEST_F(MapiTest, TheLibraryGetsTheMessageIntactAndOneSessionServesUntilASettingChanges) {
    ASSERT_TRUE(mail_registered && native_first.set());
    // The library's dialogs belong to the application's frame, which the presentation layer answers.
    const DisplayHook previous = std::exchange(display_hook, [](unsigned code, int, void* data) {
        if (code == PX_EV_FRAME_WINDOW.code) *static_cast<void**>(data) = GetDesktopWindow();
        return 0;
    });
    library.add("Jane", "Jane Doe", "jane@x");
    EXPECT_EQ(set(PR_MAIL_FROM, "Office <office@x>"), 0);
    EXPECT_EQ(set(PR_MAIL_RECEIPT, 1), 0);
    EXPECT_EQ(set(PR_MAIL_PROFILE, "Work"), 0);
    EXPECT_EQ(set(PR_MAIL_PASSWORD, "pw"), 0);
    EXPECT_EQ(set(PR_MAIL_FLAGS, PV_MAPI_NEW_SESSION | PV_MAPI_LOGON_UI), 0);

    const std::string report = write_file("report.txt"), notes = write_file("notes.txt");
    const int mail = sm_mail_new("full");
    EXPECT_EQ(set(PR_MAIL_CC, "c@x", mail), 0);
    EXPECT_EQ(set(PR_MAIL_TO, "Jane, b@x (Bee)", mail), 0);
    EXPECT_EQ(set(PR_MAIL_BCC, "\"Dee\" <d@x>", mail), 0);
    EXPECT_EQ(set(PR_MAIL_SUBJECT, "Hello", mail), 0);
    EXPECT_EQ(set(PR_MAIL_TEXT, "one\\ntwo", mail), 0);
    EXPECT_EQ(set(PR_MAIL_REPLYTO, "reply@x", mail), 0);
    EXPECT_EQ(sm_mail_attach(mail, report.c_str(), "report.txt", 0), 1);
    EXPECT_EQ(prop_store({mail, PR_MAIL_ATTACHMENT_TAG, 0, 1}, PropValue("text/plain")), 0);
    EXPECT_EQ(prop_store({mail, PR_MAIL_ATTACHMENT_ENCODING, 0, 1}, PropValue("base64")), 0);
    EXPECT_EQ(sm_mail_attach(mail, notes.c_str(), "", 0), 2);
    ASSERT_EQ(sm_mail_send(mail), 0);

    EXPECT_EQ(library.record(),
              "MAPILogon window=frame profile=[Work] password=[pw] flags=0x3\n"
              "MAPIResolveName session=1 [c@x]\n"
              "MAPIResolveName session=1 [Jane]\n"
              "MAPIResolveName session=1 [b@x (Bee)]\n"
              "MAPIResolveName session=1 [\"Dee\" <d@x>]\n"
              "MAPIResolveName session=1 [Office <office@x>]\n"
              "MAPISendMail session=1 window=frame flags=0x0 message flags=0x2\n"
              "  subject [Hello]\n"
              "  text [one\ntwo]\n"
              "  from [Office] [office@x]\n"
              "  cc none [c@x]\n"
              "  to [Jane Doe] [jane@x]\n"
              "  to [Bee] [b@x]\n"
              "  bcc [Dee] [d@x]\n"
              "  file position=-1 flags=0 path=[" +
                  report + "] name=[report.txt] tag=[text/plain] encoding=[base64]\n" +
                  "  file position=-1 flags=0 path=[" + notes + "] name=none\n");
    EXPECT_EQ(library.live_entries(), 0);
    EXPECT_EQ(integer(PR_MAIL_CONNECTED), 1);

    // The session stays through sends and a new port, and ends when the profile changes.
    library.clear();
    EXPECT_EQ(send_to("a@x"), 0);
    EXPECT_EQ(set(PR_MAIL_PORT, 25), 0);
    EXPECT_EQ(set(PR_MAIL_PROFILE, "Other"), 0);
    EXPECT_EQ(integer(PR_MAIL_CONNECTED), 0);
    EXPECT_EQ(set(PR_MAIL_FLAGS, 0), 0);
    EXPECT_EQ(send_to("a@x"), 0);
    EXPECT_EQ(library.news(),
              "MAPIResolveName session=1 [a@x]\n"
              "MAPIResolveName session=1 [Office <office@x>]\n"
              "MAPISendMail session=1 window=frame flags=0x0 message flags=0x2\n"
              "  subject none\n  text none\n  from [Office] [office@x]\n  to none [a@x]\n"
              "MAPILogoff session=1\n"
              "MAPILogon window=frame profile=[Other] password=[pw] flags=0x0\n"
              "MAPIResolveName session=2 [a@x]\n"
              "MAPIResolveName session=2 [Office <office@x>]\n"
              "MAPISendMail session=2 window=frame flags=0x0 message flags=0x2\n"
              "  subject none\n  text none\n  from [Office] [office@x]\n  to none [a@x]\n");
    display_hook = previous;
}

TEST_F(MapiTest, SendCodesBecomeResultsAndTexts) {
    struct Case {
        ULONG code;
        int result;
        std::string where_failed;
    };
    const Case cases[] = {
        {0, 0, ""},
        {1, PR_E_ERROR, "MAPISendMail failed returning value MAPI_E_USER_ABORT"},
        {5, PR_E_MALLOC, "MAPISendMail failed returning value MAPI_E_INSUFFICIENT_MEMORY"},
        {7, PR_E_ERROR, "MAPISendMail failed returning unexpected value 7"},
        {9, PR_E_VALUE, "MAPISendMail failed returning value MAPI_E_TOO_MANY_FILES"},
        {10, PR_E_VALUE, "MAPISendMail failed returning value MAPI_E_TOO_MANY_RECIPIENTS"},
        {11, PR_E_NO_WINDOW, "MAPISendMail failed returning value MAPI_E_ATTACHMENT_NOT_FOUND"},
        {12, PR_E_NO_WINDOW, "MAPISendMail failed returning value MAPI_E_ATTACHMENT_OPEN_FAILURE"},
        {18, PR_E_VALUE, "MAPISendMail failed returning value MAPI_E_TEXT_TOO_LARGE"},
        {21, PR_E_VALUE, "MAPISendMail failed returning value MAPI_E_AMBIGUOUS_RECIPIENT"},
        {25, PR_E_VALUE, "MAPISendMail failed returning value MAPI_E_INVALID_RECIPS"},
        {123456, PR_E_ERROR, "MAPISendMail failed returning unexpected value 123456"},
    };
    for (const Case& c : cases) {
        library.fail("MAPISendMail", c.code);
        EXPECT_EQ(send_to("a@x"), c.result) << c.code;
        EXPECT_EQ(text(PR_MAIL_MAPI_WHERE_FAILED), c.where_failed) << c.code;
        // The code that an address lookup left stays after a success.
        EXPECT_EQ(integer(PR_MAIL_MAPI_RC), c.code ? static_cast<int>(c.code) : 14) << c.code;
    }
}

TEST_F(MapiTest, FailedStepsAndBadRecipientsLeaveTheirText) {
    library.add("broken", "", "", 2);
    library.add("long", std::string(300, 'n').c_str(), "l@x");
    library.add("nobody", "No Address", "");
    struct Case {
        std::string to;
        int result;
        std::string where_failed;
    };
    const Case cases[] = {
        {"(broken)", PR_E_NO_WINDOW, "MAPIResolveName failed returning value MAPI_E_FAILURE"},
        {"long", PR_E_VALUE, "Error: resolved name or address longer than 255 processing e-mail eddress: long"},
        {"John Smith", PR_E_VALUE, "Error: unexpected space processing e-mail eddress: John Smith"},
        {"(Smith)", PR_E_VALUE, "Error: could not resolve name processing e-mail eddress: (Smith)"},
        {"Jo <j@x", PR_E_VALUE, "Error: unexpected space processing e-mail eddress: Jo <j@x"},
        {"nobody", 0, ""},  // an entry without an address is no answer: the text is taken as the address
        {"", PR_E_VALUE, "message has no destinations"},
    };
    for (const Case& c : cases) {
        library.clear();
        EXPECT_EQ(send_to(c.to), c.result) << c.to;
        EXPECT_EQ(text(PR_MAIL_MAPI_WHERE_FAILED), c.where_failed) << c.to;
        EXPECT_EQ(library.news().find("MAPISendMail") != std::string::npos, c.result == 0) << c.to;
    }
    EXPECT_EQ(library.live_entries(), 0);

    // A receipt set false on the message overrides the system's.
    EXPECT_EQ(set(PR_MAIL_RECEIPT, 1), 0);
    const int mail = sm_mail_new("");
    EXPECT_EQ(set(PR_MAIL_TO, "a@x", mail), 0);
    EXPECT_EQ(set(PR_MAIL_RECEIPT, 0, mail), 0);
    library.clear();
    EXPECT_EQ(sm_mail_send(mail), 0);
    EXPECT_NE(library.news().find("message flags=0x0\n"), std::string::npos);

    library.fail("MAPILogoff", 2);
    EXPECT_EQ(set(PR_MAIL_CONNECTED, 0), 0);
    EXPECT_EQ(text(PR_MAIL_MAPI_WHERE_FAILED), "MAPILogoff failed returning value MAPI_E_FAILURE");
    EXPECT_EQ(integer(PR_MAIL_MAPI_RC), 2);
    EXPECT_EQ(integer(PR_MAIL_CONNECTED), 0);

    library.fail("MAPILogon", 3);
    EXPECT_EQ(set(PR_MAIL_CONNECTED, 1), PR_E_NO_WINDOW);
    EXPECT_EQ(text(PR_MAIL_MAPI_WHERE_FAILED), "MAPILogon");
    EXPECT_EQ(set(PR_MAIL_PROFILE, "Work"), 0);
    EXPECT_EQ(send_to("a@x"), PR_E_NO_WINDOW);
    EXPECT_EQ(text(PR_MAIL_MAPI_WHERE_FAILED), "MAPILogon, profile=Work");
    EXPECT_EQ(integer(PR_MAIL_MAPI_RC), 3);
    library.fail("MAPILogon", 0);
    EXPECT_EQ(set(PR_MAIL_CONNECTED, 1), 0);
    EXPECT_EQ(integer(PR_MAIL_CONNECTED), 1);
}

TEST_F(MapiTest, WithoutACompleteLibraryNothingIsCalled) {
    const StandIn partial(KOV_MAPI_STANDIN_PARTIAL);
    struct Case {
        std::string library;
        int code;
    };
    const Case cases[] = {{KOV_MAPI_STANDIN_PARTIAL, ERROR_PROC_NOT_FOUND}, {"no_such_mapi.dll", ERROR_MOD_NOT_FOUND}};
    for (const Case& c : cases) {
        rt_shutdown_screen_manager();
        mail_mapi_library = c.library;
        rt_init_screen_manager("");
        EXPECT_EQ(text(PR_MAIL_MAPI_WHERE_FAILED), "LoadLibrary (\"" + c.library + "\")");
        EXPECT_EQ(integer(PR_MAIL_MAPI_RC), c.code);
        // Each attempt says again what is missing, though a setting cleared the text.
        EXPECT_EQ(set(PR_MAIL_PORT, 25), 0);
        EXPECT_EQ(send_to("a@x"), PR_E_MALLOC);
        EXPECT_EQ(text(PR_MAIL_MAPI_WHERE_FAILED), "LoadLibrary (\"" + c.library + "\")");
        EXPECT_EQ(set(PR_MAIL_CONNECTED, 1), PR_E_NO_WINDOW);
        EXPECT_EQ(text(PR_MAIL_MAPI_WHERE_FAILED), "LoadLibrary (\"" + c.library + "\")");
        EXPECT_EQ(integer(PR_MAIL_MAPI_RC), c.code);
    }
    EXPECT_EQ(partial.record(), "");
}

TEST_F(MailSession, TheSystemsOwnMessagingLibraryAnswersASend) {
    // Its fallback hands a mail link to a browser.
    const LoadOrder no_browser("winebrowser.exe", "");
    ASSERT_TRUE(no_browser.set());
    rt_shutdown_screen_manager();
    const LoadOrder builtin("mapi32", "builtin");
    ASSERT_TRUE(builtin.set());
    mail_mapi_library = "mapi32.dll";
    rt_init_screen_manager("");
    // Without a browser the link goes nowhere, and the library says so.
    EXPECT_EQ(send_to("someone@example.com"), PR_E_ERROR);
    EXPECT_EQ(integer(PR_MAIL_MAPI_RC), 2);
    EXPECT_EQ(text(PR_MAIL_MAPI_WHERE_FAILED), "MAPISendMail failed returning value MAPI_E_FAILURE");
    EXPECT_EQ(integer(PR_MAIL_CONNECTED), 1);
}

}  // namespace
}  // namespace kov
