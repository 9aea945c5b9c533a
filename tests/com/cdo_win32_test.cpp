#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <kov/com.h>
#include <kov/mail.h>
#include <kov/properties.h>

#include "com/mail/mail_object.h"
#include "com/mail/mail_transports.h"
#include "com_fixture.h"
#include "objects/properties.h"
#include "screen/dialogue/screen_manager.h"
#include "support/allocation/failing_allocator.h"

namespace kov {
namespace {

const bool mail_registered = (rt_add_area_lifecycle(mail_startup, mail_shutdown), true);

constexpr const char* class_ids[] = {"{CD000001-8B95-11D1-82DB-00C04FB1625D}",
                                     "{CD000002-8B95-11D1-82DB-00C04FB1625D}"};

void set_key(const std::string& key, const char* name, const std::string& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
}

// The prefix keeps what an earlier test registered, so each test says which classes it wants.
void register_stand_in(bool registered) {
    for (const char* id : class_ids) {
        const std::string key = std::string("Software\\Classes\\CLSID\\") + id;
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str());
        if (!registered) continue;
        set_key(key + "\\InprocServer32", nullptr, KOV_CDO_STANDIN);
        set_key(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    }
}

class CdoTest : public test::ComTest {
protected:
    CdoTest() {
        EXPECT_TRUE(mail_registered);
        register_stand_in(true);
        reset();
        // CDO needs no messaging library.
        mail_mapi_library = "no_such_mapi.dll";
        EXPECT_EQ(set(PR_MAIL_FLAGS, PV_USE_CDO), 0);
        EXPECT_EQ(set(PR_MAIL_SERVER, "smtp.example"), 0);
    }
    ~CdoTest() override {
        mail_mapi_library = "mapi32.dll";
        FreeLibrary(stand_in);
        if (SUCCEEDED(com_started)) CoUninitialize();
    }

    template <typename Function>
    Function call(const char* name) const {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(stand_in, name)));
    }
    void reset() const { call<void (*)()>("StandInReset")(); }
    std::string record() const { return call<const char* (*)()>("StandInRecord")(); }
    void fail(const char* step, HRESULT result) const {
        call<void (*)(const char*, HRESULT)>("StandInFail")(step, result);
    }
    long live_objects() const { return call<long (*)()>("StandInLiveObjects")(); }

    static int set(int property, std::string value, int object = PR_MAIL_SYSTEM) {
        return prop_store({object, property}, PropValue(std::move(value)));
    }
    static int set(int property, int value, int object = PR_MAIL_SYSTEM) {
        return prop_store({object, property}, PropValue(value));
    }
    static std::string where_failed() { return prop_fetch_str({PR_MAIL_SYSTEM, PR_MAIL_MAPI_WHERE_FAILED}).value(); }

    // A message from me@x to a@x.
    static int simple_mail() {
        const int mail = sm_mail_new("");
        EXPECT_EQ(set(PR_MAIL_FROM, "me@x", mail), 0);
        EXPECT_EQ(set(PR_MAIL_TO, "a@x", mail), 0);
        return mail;
    }

    std::string write_file(const std::string& name) {
        const std::string path = (std::filesystem::current_path() / name).string();
        std::ofstream(path) << "content";
        return path;
    }

    // The fields that the configuration was given, in order.
    std::string fields() const {
        std::string names;
        const std::string text = record();
        const std::string_view marker = "IFields get_Item ";
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
            const std::size_t start = at + marker.size();
            names += text.substr(start, text.find('\n', start) - start) + " ";
        }
        return names;
    }

    const HRESULT com_started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HMODULE stand_in = LoadLibraryA(KOV_CDO_STANDIN);
};

TEST_F(CdoTest, TheServerSettingsAndTheMessageReachCdoInOrder) {
    EXPECT_EQ(set(PR_MAIL_FLAGS, PV_USE_CDO | PV_USE_CDO_SSH), 0);
    EXPECT_EQ(set(PR_MAIL_USERNAME, "me"), 0);
    EXPECT_EQ(set(PR_MAIL_PASSWORD, "pw"), 0);
    EXPECT_EQ(set(PR_MAIL_FROM, "me@x"), 0);  // inherited
    const std::string picture = write_file("picture.jpg"), notes = write_file("notes.txt");

    const int mail = sm_mail_new("");
    EXPECT_EQ(set(PR_MAIL_TO, "a@x, b@x", mail), 0);
    EXPECT_EQ(set(PR_MAIL_CC, "c@x", mail), 0);
    EXPECT_EQ(set(PR_MAIL_BCC, "d@x", mail), 0);
    EXPECT_EQ(set(PR_MAIL_REPLYTO, "r@x", mail), 0);
    EXPECT_EQ(set(PR_MAIL_SUBJECT, "Hi", mail), 0);
    EXPECT_EQ(set(PR_MAIL_TEXT, "a\\nb\\x0d\\nc\\n", mail), 0);
    EXPECT_EQ(set(PR_MAIL_RECEIPT, 1, mail), 0);
    EXPECT_EQ(sm_mail_attach(mail, picture.c_str(), "picture.jpg", 0), 1);
    EXPECT_EQ(prop_store({mail, PR_MAIL_ATTACHMENT_TAG, 0, 1}, PropValue("image/jpeg")), 0);
    EXPECT_EQ(prop_store({mail, PR_MAIL_ATTACHMENT_ENCODING, 0, 1}, PropValue("base64")), 0);
    EXPECT_EQ(sm_mail_attach(mail, notes.c_str(), "", 0), 2);
    ASSERT_EQ(sm_mail_send(mail), 0) << where_failed();

    EXPECT_EQ(record(),
              "CoCreateInstance IConfiguration\n"
              "IConfiguration get_Fields\n"
              "IFields get_Item sendusing\n"
              "IField put_Value sendusing VT_I4 2\n"
              "IFields get_Item smtpserver\n"
              "IField put_Value smtpserver VT_BSTR [smtp.example]\n"
              "IFields get_Item smtpusessl\n"
              "IField put_Value smtpusessl VT_BOOL true\n"
              "IFields get_Item smtpserverport\n"
              "IField put_Value smtpserverport VT_I4 9999\n"
              "IFields get_Item smtpauthenticate\n"
              "IField put_Value smtpauthenticate VT_I4 1\n"
              "IFields get_Item sendusername\n"
              "IField put_Value sendusername VT_BSTR [me]\n"
              "IFields get_Item sendpassword\n"
              "IField put_Value sendpassword VT_BSTR [pw]\n"
              "IFields Update\n"
              "CoCreateInstance IMessage\n"
              "IMessage putref_Configuration given\n"
              "IMessage put_From [me@x]\n"
              "IMessage put_To [a@x, b@x]\n"
              "IMessage put_CC [c@x]\n"
              "IMessage put_BCC [d@x]\n"
              "IMessage put_ReplyTo [r@x]\n"
              "IMessage put_Subject [Hi]\n"
              "IMessage put_TextBody [a\\r\\nb\\r\\nc\\r\\n]\n"
              "IMessage put_MDNRequested true\n"
              "IMessage AddAttachment [" +
                  picture +
                  "] user=[] password=[]\n"
                  "IBodyPart put_ContentMediaType [image/jpeg]\n"
                  "IBodyPart put_ContentTransferEncoding [base64]\n"
                  "IMessage AddAttachment [" +
                  notes +
                  "] user=[] password=[]\n"
                  "IMessage Send\n"
                  "IMessage get_Attachments\n"
                  "IBodyParts DeleteAll\n");
    EXPECT_EQ(where_failed(), "");
    EXPECT_EQ(live_objects(), 0);
}

TEST_F(CdoTest, PortAndLoginDecideTheFields) {
    struct Case {
        int port;
        std::string user, password;
        std::string fields;
    };
    const Case cases[] = {
        {25, "", "", "sendusing smtpserver smtpauthenticate "},
        {587, "me", "", "sendusing smtpserver smtpserverport smtpauthenticate sendusername "},
        {0, "me", "pw", "sendusing smtpserver smtpserverport smtpauthenticate sendusername sendpassword "},
        {25, "", "pw", "sendusing smtpserver smtpauthenticate "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set(PR_MAIL_PORT, c.port), 0);
        EXPECT_EQ(set(PR_MAIL_USERNAME, c.user), 0);
        EXPECT_EQ(set(PR_MAIL_PASSWORD, c.password), 0);
        reset();
        EXPECT_EQ(sm_mail_send(simple_mail()), 0) << where_failed();
        EXPECT_EQ(fields(), c.fields) << c.port << " " << c.user;
        EXPECT_NE(record().find(c.user.empty() ? "smtpauthenticate VT_I4 0" : "smtpauthenticate VT_I4 1"),
                  std::string::npos);
    }
}

TEST_F(CdoTest, WhatIsMissingStopsTheSendBeforeCdoIsAsked) {
    EXPECT_EQ(set(PR_MAIL_SERVER, ""), 0);
    EXPECT_EQ(sm_mail_send(simple_mail()), PR_E_ERROR);
    EXPECT_EQ(where_failed(), "PR_MAIL_SERVER not set");
    EXPECT_EQ(set(PR_MAIL_SERVER, "smtp.example"), 0);

    const std::string file = write_file("data.bin");
    const int mail = simple_mail();
    EXPECT_EQ(sm_mail_attach(mail, file.c_str(), "", 0), 1);
    EXPECT_EQ(prop_store({mail, PR_MAIL_ATTACHMENT_ENCODING, 0, 1}, PropValue("Base64")), 0);
    EXPECT_EQ(sm_mail_send(mail), PR_E_ERROR);
    EXPECT_EQ(where_failed(), "illegal attachment encoding \"Base64\"");

    const int anonymous = sm_mail_new("");
    EXPECT_EQ(set(PR_MAIL_TO, "a@x", anonymous), 0);
    EXPECT_EQ(sm_mail_send(anonymous), PR_E_ERROR);
    EXPECT_EQ(where_failed(), "PR_MAIL_FROM not set");
    EXPECT_EQ(record(), "");
    EXPECT_EQ(set(PR_MAIL_CONNECTED, 1), PR_E_VALUE);
}

TEST_F(CdoTest, AFailedStepIsReportedAsACommonFailureAndEverythingIsReleased) {
    run("proc mail_failed\nparms code hex text\ncall note(hex ## '|' ## text)\n");
    sm_com_onerror("mail_failed");
    fail("IMessage Send", static_cast<HRESULT>(0x80040213));
    EXPECT_EQ(sm_mail_send(simple_mail()), PR_E_ERROR);
    EXPECT_EQ(where_failed(),
              "COM function IMessage Send failed 0x80040213  The transport failed to connect to the server.");
    EXPECT_EQ(notes, "0x80040213|The transport failed to connect to the server.");
    EXPECT_EQ(sm_com_result(), static_cast<int>(0x80040213));
    sm_com_onerror(nullptr);

    const char* steps[] = {"CoCreateInstance IConfiguration",
                           "IConfiguration get_Fields",
                           "IFields get_Item",
                           "IField put_Value",
                           "IFields Update",
                           "CoCreateInstance IMessage",
                           "IMessage putref_Configuration",
                           "IMessage put_From",
                           "IMessage put_To",
                           "IMessage put_CC",
                           "IMessage put_BCC",
                           "IMessage put_ReplyTo",
                           "IMessage put_Subject",
                           "IMessage put_TextBody",
                           "IMessage put_MDNRequested",
                           "IMessage AddAttachment",
                           "IBodyPart put_ContentMediaType",
                           "IBodyPart put_ContentTransferEncoding",
                           "IMessage Send"};
    const std::string file = write_file("data.bin");
    for (const char* step : steps) {
        reset();
        fail(step, E_FAIL);
        const int mail = simple_mail();
        EXPECT_EQ(set(PR_MAIL_CC, "c@x", mail), 0);
        EXPECT_EQ(set(PR_MAIL_BCC, "b@x", mail), 0);
        EXPECT_EQ(set(PR_MAIL_REPLYTO, "r@x", mail), 0);
        EXPECT_EQ(set(PR_MAIL_SUBJECT, "s", mail), 0);
        EXPECT_EQ(set(PR_MAIL_TEXT, "t", mail), 0);
        EXPECT_EQ(set(PR_MAIL_RECEIPT, 1, mail), 0);
        EXPECT_EQ(sm_mail_attach(mail, file.c_str(), "", 0), 1);
        EXPECT_EQ(prop_store({mail, PR_MAIL_ATTACHMENT_TAG, 0, 1}, PropValue("text/plain")), 0);
        EXPECT_EQ(prop_store({mail, PR_MAIL_ATTACHMENT_ENCODING, 0, 1}, PropValue("7bit")), 0);
        EXPECT_EQ(sm_mail_send(mail), PR_E_ERROR) << step;
        EXPECT_EQ(where_failed().rfind("COM function " + std::string(step) + " failed 0x80004005  ", 0), 0U)
            << where_failed();
        EXPECT_EQ(sm_com_result(), static_cast<int>(E_FAIL));
        EXPECT_EQ(record().find("IMessage Send\n") == std::string::npos, std::string(step) != "IMessage Send");
        EXPECT_EQ(live_objects(), 0) << step;
    }
    // Every field is still tried when one fails.
    EXPECT_EQ(fields(), "sendusing smtpserver smtpserverport smtpauthenticate ");
}

// Whichever allocation of a send runs out of memory, the send fails with -1, says so and releases every object.
TEST_F(CdoTest, MemoryRunningOutFailsTheSendInWords) {
    const std::string file = write_file("data.bin");
    bool said_so = false;
    for (long nth = 1;; ++nth) {
        reset();
        const int mail = simple_mail();
        EXPECT_EQ(set(PR_MAIL_SUBJECT, "s", mail), 0);
        EXPECT_EQ(set(PR_MAIL_TEXT, "a\\nb", mail), 0);
        EXPECT_EQ(sm_mail_attach(mail, file.c_str(), "", 0), 1);
        test::fail_allocation(nth);
        const int result = sm_mail_send(mail);
        if (test::stop_failing_allocations() == 0) {
            EXPECT_EQ(result, 0) << where_failed();
            break;
        }
        EXPECT_EQ(result, PR_E_ERROR) << nth;
        EXPECT_NE(where_failed(), "Unexpected exception") << nth;
        said_so = said_so || where_failed() == "malloc failed";
        EXPECT_EQ(live_objects(), 0) << nth;
    }
    EXPECT_TRUE(said_so);
}

TEST_F(CdoTest, WithoutTheClassesTheFirstStepIsReported) {
    register_stand_in(false);
    EXPECT_EQ(sm_mail_send(simple_mail()), PR_E_ERROR);
    EXPECT_EQ(where_failed().rfind("COM function CoCreateInstance IConfiguration failed 0x80040154  ", 0), 0U)
        << where_failed();
    EXPECT_EQ(record(), "");
}

}  // namespace
}  // namespace kov
