#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <kov/mail.h>
#include <kov/properties.h>

#include "com/mail/mail_address.h"
#include "com/mail/mail_functions.h"
#include "com/mail/mail_object.h"
#include "com/mail/mail_settings.h"
#include "com/mail/mail_text.h"
#include "fields/constants.h"
#include "objects/properties.h"
#include "runtime/files.h"
#include "screen/dialogue/screen_manager.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov {
namespace {

const bool mail_registered = (rt_add_area_lifecycle(mail_startup, mail_shutdown), true);

// What the transport was given.
struct SentMail {
    std::map<MailItemCode, std::vector<std::string>> headers;
    bool receipt = false;
    std::vector<std::string> attachments;
};
std::vector<SentMail> sent;
int send_result = 0;
std::vector<std::string>& sent_order() {
    static std::vector<std::string> order;
    return order;
}

int record_send(mail_object_rec& mail, mail_settings_rec&) {
    SentMail copy;
    for (const mail_item_rec& item : mail.mail_items.all()) {
        if (item.code == MailItemCode::attachment) {
            copy.attachments.push_back(item.text);
        } else {
            copy.headers[item.code].push_back(item.text);
        }
    }
    copy.receipt = mail.flags.has(MailFlag::receipt);
    sent.push_back(copy);
    return send_result;
}

std::map<std::string, MailTextSource, std::less<>> names;
std::optional<MailTextSource> from_table(std::string_view name) {
    const auto found = names.find(name);
    if (found == names.end()) return std::nullopt;
    return found->second;
}

class MailTest : public test::SessionTest {
protected:
    MailTest() : installed(mail_transport) {
        EXPECT_TRUE(mail_registered);
        mail_transport = {.send = record_send};
        mail_text_resolver = from_table;
        sent.clear();
        send_result = 0;
    }
    ~MailTest() override { mail_transport = installed; }

    static std::string text(int object, int property, int index = 0) {
        const std::optional<std::string> value = prop_fetch_str({object, property, 0, index});
        return value.value_or("<error>");
    }
    static int set(int object, int property, std::string value, int index = 0) {
        return prop_store({object, property, 0, index}, PropValue(std::move(value)));
    }
    static int set(int object, int property, int value) { return prop_store({object, property}, PropValue(value)); }
    static bool exists(int id) { return obj_from_id(id) != nullptr; }

    std::string write_file(const std::string& name, const std::string& content) {
        const std::string path = (std::filesystem::path(scratch.path()) / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    test::ScratchDirectory scratch;
    const MailTransport installed;
};

TEST(MailText, SplitsAddressLists) {
    struct Case {
        std::string value;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"a@x, b@y", {"a@x", "b@y"}},
        {"\"Smith, J\" <j@x>,k@y", {"\"Smith, J\" <j@x>", "k@y"}},
        {"'a,b' <c>, `d,e`", {"'a,b' <c>", "`d,e`"}},
        {"\"a\\\",b\" <c>", {"\"a\\\",b\" <c>"}},  // an escaped quote does not end the quoted part
        {"a@x   ,   b@y  ", {"a@x", "b@y"}},
        {"\"unbalanced, c", {"\"unbalanced, c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(mail_split_addresses(c.value), c.parts) << c.value;

    std::string many = "a";
    for (int i = 1; i < 256; ++i) many += ",a";
    EXPECT_EQ(mail_split_addresses(many)->size(), 256U);
    EXPECT_FALSE(mail_split_addresses(many + ",a"));
}

TEST(MailText, EscapesBothWays) {
    EXPECT_EQ(mail_unescape("a\\tb\\nc\\:\\\\\\x41\\X4a"), "a\tb\nc:\\AJ");
    for (const char* bad : {"\\q", "\\x4", "\\xzz", "end\\"}) EXPECT_FALSE(mail_unescape(bad)) << bad;
    EXPECT_EQ(mail_escape(std::string("a\tb\nc:\\\x01\xff\xe9", 10)), "a\\tb\\nc\\:\\\\\\x01\\xff\xe9");
    EXPECT_EQ(mail_escape(std::string(300, 'a')).size(), 255U);
    EXPECT_EQ(mail_escape(std::string(200, '\t')).size(), 255U);
}

TEST(MailAddress, RecipientTextsBecomeNameAndAddress) {
    // The book knows "Jane", finds two entries for "Lee", fails for "broken" and answers a long name for "long".
    const MailNameResolver book = [](std::string_view text) -> MailResolved {
        if (text == "Jane") return {0, "Jane Doe", "jane@x"};
        if (text == "Lee") return {mail_ambiguous_recipient};
        if (text == "broken") return {2};
        if (text == "long") return {0, std::string(256, 'n'), "l@x"};
        return {mail_unknown_recipient};
    };
    struct Case {
        std::string text;
        std::optional<std::string> name, address;
        std::string reason;  // when the text is refused
    };
    const Case cases[] = {
        {"a@x", std::nullopt, "a@x"},
        {"Jane", "Jane Doe", "jane@x"},
        {"\"Doe, J\" <j@x>", "Doe, J", "j@x"},
        {"'Doe '   <  j@x >", "Doe", "j@x"},
        {"<j@x>", std::nullopt, "j@x"},
        {"j@x (Doe, J)", "Doe, J", "j@x"},
        {"j@x (a \\(b\\) c)", "a \\(b\\) c", "j@x"},  // an escaped "(" is part of the name
        {"(Jane)", "Jane Doe", "jane@x"},
        {"'Jane'", "Jane Doe", "jane@x"},  // found without its quotes
        {"\"Doe\" j@x", "\"Doe\"", "j@x"},
        {"John Smith", {}, {}, "unexpected space"},
        {"(Nobody)", {}, {}, "could not resolve name"},
        {"(Lee)", {}, {}, "could not resolve name"},
        {"Doe j@x>", {}, {}, "missing '<'"},
        {"j@x Doe)", {}, {}, "missing '('"},
        {"\"Doe <j@x>", {}, {}, "no closing quote"},
        {"'Doe", {}, {}, "no closing quote"},
        {"<>", {}, {}, "missing address"},
        {"long", {}, {}, "resolved name or address longer than 255"},
    };
    for (const Case& c : cases) {
        const MailAddressResult parsed = mail_parse_address(c.text, book);
        EXPECT_EQ(parsed.result, c.reason.empty() ? 0 : PR_E_VALUE) << c.text;
        EXPECT_EQ(parsed.reason, c.reason) << c.text;
        if (!c.reason.empty()) continue;
        EXPECT_EQ(parsed.address.name, c.name) << c.text;
        EXPECT_EQ(parsed.address.address, c.address) << c.text;
    }
    const MailAddressResult failed = mail_parse_address("(broken)", book);
    EXPECT_EQ(failed.result, PR_E_NO_WINDOW);
    EXPECT_EQ(failed.failed_code, 2);
}

TEST(MailAddress, StepFailuresNameTheCode) {
    EXPECT_EQ(mail_step_failure("MAPISendMail", 1), "MAPISendMail failed returning value MAPI_E_USER_ABORT");
    EXPECT_EQ(mail_step_failure("MAPISendMail", 7), "MAPISendMail failed returning unexpected value 7");
    EXPECT_EQ(mail_step_failure("MAPILogoff", 26), "MAPILogoff failed returning value MAPI_E_NOT_SUPPORTED");
}

TEST_F(MailTest, PropertiesAreKnownByNameAndToKpl) {
    EXPECT_EQ(prop_lookup_name("mail_reply_to"), PR_MAIL_REPLYTO);
    EXPECT_EQ(prop_lookup_name("mail_replyto"), PR_MAIL_REPLYTO);
    EXPECT_EQ(prop_lookup_name("mail_attachment_tag"), PR_MAIL_ATTACHMENT_TAG);
    EXPECT_EQ(ref_find_symbolic_constant("PR_MAIL_TO"), PR_MAIL_TO);
    EXPECT_EQ(ref_find_symbolic_constant("PV_USE_CDO_SSH"), PV_USE_CDO_SSH);
    EXPECT_EQ(ref_find_symbolic_constant("PR_MAIL"), 5120);
}

TEST_F(MailTest, RefusesPropertiesOnTheWrongObjectAndIndex) {
    const int mail = sm_mail_new("note");
    ASSERT_GT(mail, 0);
    EXPECT_EQ(prop_fetch_str({mail, PR_MAIL_SERVER}), std::nullopt);
    EXPECT_EQ(prop_last_error(), PR_E_NOT_APPLICABLE);
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_TEXT, "x"), PR_E_NOT_APPLICABLE);
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_NAME, "sys"), PR_E_NOT_APPLICABLE);
    EXPECT_EQ(set(mail, PR_MAIL_SUBJECT, "s", 2), PR_E_INDEX);
    EXPECT_EQ(set(mail, PR_MAIL_TO, "a", -1), PR_E_INDEX);
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_MAPI_RC, 3), PR_E_READ_ONLY);
    EXPECT_EQ(set(mail, PR_ID, 3), PR_E_READ_ONLY);
    EXPECT_EQ(prop_fetch_int({mail, PR_ID}), mail);
    EXPECT_EQ(prop_fetch_int({PR_MAIL_SYSTEM, PR_ID}), PR_MAIL_SYSTEM);
    EXPECT_EQ(set(mail, PR_MAIL_ATTACHMENT_TAG, "t"), PR_E_NO_ITEMS);
    EXPECT_EQ(text(mail, PR_NAME), "note");
}

TEST_F(MailTest, AddressListsSplitIntoItemsAndKeepTheOldValueOnError) {
    const int mail = sm_mail_new("");
    EXPECT_EQ(set(mail, PR_MAIL_TO, "\"Doe, J\" <j@x>, k@y"), 0);
    EXPECT_EQ(text(mail, PR_MAIL_TO, 1), "\"Doe, J\" <j@x>");
    EXPECT_EQ(text(mail, PR_MAIL_TO, 2), "k@y");
    EXPECT_EQ(prop_num_items({mail, PR_MAIL_TO}), 2);
    EXPECT_EQ(prop_fetch_str({mail, PR_MAIL_TO, 0, 3}), std::nullopt);

    // One occurrence replaced by two, in its place.
    EXPECT_EQ(set(mail, PR_MAIL_TO, "m@z, n@z", 1), 0);
    EXPECT_EQ(text(mail, PR_MAIL_TO, 1), "m@z");
    EXPECT_EQ(text(mail, PR_MAIL_TO, 2), "n@z");
    EXPECT_EQ(text(mail, PR_MAIL_TO, 3), "k@y");

    std::string too_many = "a";
    for (int i = 0; i < 256; ++i) too_many += ",a";
    EXPECT_EQ(set(mail, PR_MAIL_TO, too_many), -6);
    EXPECT_EQ(prop_num_items({mail, PR_MAIL_TO}), 3);

    EXPECT_EQ(set(mail, PR_MAIL_FROM, "me@x"), 0);
    EXPECT_EQ(set(mail, PR_MAIL_FROM, "a@x, b@x"), -6);
    EXPECT_EQ(set(mail, PR_MAIL_REPLYTO, "a@x, b@x"), -6);
    EXPECT_EQ(text(mail, PR_MAIL_FROM), "me@x");

    EXPECT_EQ(set(mail, PR_MAIL_CC, ""), 0);
    EXPECT_EQ(text(mail, PR_MAIL_CC), "");
}

// The transport meets the items in one order: each code's items together, the codes as they first came.
TEST_F(MailTest, ItemsReachTheTransportInTheirOrder) {
    mail_transport.send = [](mail_object_rec& mail, mail_settings_rec&) {
        for (const mail_item_rec& item : mail.mail_items.all())
            sent_order().push_back(std::to_string(static_cast<int>(item.code)) + ":" + item.text);
        return 0;
    };
    sent_order().clear();
    const int mail = sm_mail_new("");
    EXPECT_EQ(set(mail, PR_MAIL_TO, "a@x"), 0);
    EXPECT_EQ(set(mail, PR_MAIL_CC, "c@x"), 0);
    EXPECT_EQ(set(mail, PR_MAIL_SUBJECT, "s"), 0);
    EXPECT_EQ(set(mail, PR_MAIL_TO, "b@x", 5), 0);       // beyond the last: after it
    EXPECT_EQ(set(mail, PR_MAIL_TO, "x@x, y@x", 1), 0);  // one for two, in its place
    EXPECT_EQ(set(mail, PR_MAIL_TO, "", 3), 0);          // the last taken out
    EXPECT_EQ(set(mail, PR_MAIL_CC, ""), 0);             // all gone: a new list comes last
    EXPECT_EQ(set(mail, PR_MAIL_CC, "d@x"), 0);
    EXPECT_EQ(set(mail, PR_MAIL_SUBJECT, "t"), 0);  // replaced where it stands
    EXPECT_EQ(text(mail, PR_MAIL_TO, 2), "y@x");
    EXPECT_EQ(prop_fetch_str({mail, PR_MAIL_TO, 0, 3}), std::nullopt);
    EXPECT_EQ(sm_mail_send(mail), 0);
    EXPECT_EQ(sent_order(), (std::vector<std::string>{"392:x@x", "392:y@x", "390:t", "386:d@x"}));
}

TEST_F(MailTest, TextIsStoredUnescapedAndReadEscaped) {
    const int mail = sm_mail_new("");
    EXPECT_EQ(set(mail, PR_MAIL_TEXT, "a\\tb"), 0);
    EXPECT_EQ(text(mail, PR_MAIL_TEXT), "a\\tb");
    EXPECT_EQ(set(mail, PR_MAIL_TEXT, "bad \\q"), PR_E_VALUE);
    EXPECT_EQ(text(mail, PR_MAIL_TEXT), "a\\tb");

    EXPECT_EQ(set(mail, PR_MAIL_TO, "to@x"), 0);
    ASSERT_EQ(sm_mail_send(mail), 0);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].headers[MailItemCode::text], std::vector<std::string>{"a\tb"});
}

TEST_F(MailTest, NamesAreUniqueAndFindMail) {
    const int mail = sm_mail_new("first");
    ASSERT_GT(mail, 0);
    EXPECT_EQ(sm_mail_new("first"), PR_E_VALUE);
    EXPECT_EQ(sm_mail_new("no good"), PR_E_VALUE);
    EXPECT_EQ(set(sm_mail_new("second"), PR_NAME, "first"), PR_E_VALUE);
    EXPECT_EQ(sm_n_mail_send("nobody"), mail_not_found);
    EXPECT_EQ(sm_mail_send(PR_MAIL_SYSTEM), mail_not_a_message);
    EXPECT_EQ(sm_mail_send(sm_prop_id_app()), mail_not_a_message);
    EXPECT_EQ(sm_mail_attach(0x7000000, "x", "", 0), mail_not_found);

    // A mail without a name is found by its id only.
    const int unnamed = sm_mail_new("");
    EXPECT_EQ(set(unnamed, PR_MAIL_TO, "a@x"), 0);
    EXPECT_EQ(sm_n_mail_send(""), mail_not_found);
    EXPECT_EQ(sm_n_mail_attach("", "x", "", 0), mail_not_found);
    EXPECT_TRUE(exists(unnamed));
}

TEST_F(MailTest, SendNeedsARecipientAndAlwaysConsumesTheMail) {
    const int empty = sm_mail_new("empty");
    EXPECT_EQ(sm_mail_send(empty), PR_E_VALUE);
    EXPECT_FALSE(exists(empty));
    EXPECT_TRUE(sent.empty());

    const int blind = sm_mail_new("blind");
    EXPECT_EQ(set(blind, PR_MAIL_BCC, "hidden@x"), 0);
    send_result = -9;
    EXPECT_EQ(sm_n_mail_send("blind"), -9);
    EXPECT_FALSE(exists(blind));
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].headers[MailItemCode::bcc], std::vector<std::string>{"hidden@x"});

    mail_transport = {};
    const int unsent = sm_mail_new("");
    EXPECT_EQ(set(unsent, PR_MAIL_TO, "a@x"), 0);
    EXPECT_EQ(sm_mail_send(unsent), PR_E_MALLOC);
}

// Memory that runs out in a transport fails the send in words, and the mail is gone all the same.
TEST_F(MailTest, MemoryRunningOutInTheTransportFailsTheSendInWords) {
    struct Case {
        int flags;
        int result;
    };
    const Case cases[] = {{0, PR_E_MALLOC}, {PV_USE_CDO, PR_E_ERROR}};
    mail_transport.send =
        mail_transport.cdo_send = [](mail_object_rec&, mail_settings_rec&) -> int { throw std::bad_alloc(); };
    for (const Case& c : cases) {
        EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_FLAGS, c.flags), 0);
        const int mail = sm_mail_new("");
        EXPECT_EQ(set(mail, PR_MAIL_TO, "a@x"), 0);
        EXPECT_EQ(sm_mail_send(mail), c.result) << c.flags;
        EXPECT_EQ(text(PR_MAIL_SYSTEM, PR_MAIL_MAPI_WHERE_FAILED), "malloc failed") << c.flags;
        EXPECT_FALSE(exists(mail)) << c.flags;
    }
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_FLAGS, 0), 0);
}

TEST_F(MailTest, MessagesTakeUnsetHeadersAndTheReceiptFromTheSystemObject) {
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_FROM, "office@x"), 0);
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_TO, "all@x, boss@x"), 0);
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_SUBJECT, "Default"), 0);
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_RECEIPT, 1), 0);

    const int inherits = sm_mail_new("");
    ASSERT_EQ(sm_mail_send(inherits), 0);

    const int own = sm_mail_new("");
    EXPECT_EQ(set(own, PR_MAIL_SUBJECT, "Mine"), 0);
    EXPECT_EQ(set(own, PR_MAIL_RECEIPT, 0), 0);  // the value it already reads as still counts as set
    ASSERT_EQ(sm_mail_send(own), 0);

    // An empty list set on the message hides the default, even though it reads as before.
    const int no_to = sm_mail_new("");
    EXPECT_EQ(set(no_to, PR_MAIL_TO, ""), 0);
    EXPECT_EQ(set(no_to, PR_MAIL_CC, "copy@x"), 0);
    EXPECT_EQ(sm_mail_send(no_to), 0);

    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(sent[2].headers.count(MailItemCode::to), 0U);
    EXPECT_EQ(sent[0].headers[MailItemCode::to], (std::vector<std::string>{"all@x", "boss@x"}));
    EXPECT_EQ(sent[0].headers[MailItemCode::from], std::vector<std::string>{"office@x"});
    EXPECT_EQ(sent[0].headers[MailItemCode::subject], std::vector<std::string>{"Default"});
    EXPECT_TRUE(sent[0].receipt);
    EXPECT_EQ(sent[1].headers[MailItemCode::subject], std::vector<std::string>{"Mine"});
    EXPECT_FALSE(sent[1].receipt);
    EXPECT_EQ(text(PR_MAIL_SYSTEM, PR_MAIL_TO, 2), "boss@x");
}

TEST_F(MailTest, AttachmentsNeedAReadableFileAndMarkedOnesAreDeletedOnSend) {
    const std::string kept = write_file("kept.txt", "k");
    // Named with letters of the code page.
    const std::string temporary = scratch.path() + "/temporary \x80 \xE9.txt";
    ASSERT_TRUE(replace_file(temporary, "t"));
    const std::string empty = write_file("empty.txt", "");
    const int mail = sm_mail_new("with_files");
    EXPECT_EQ(sm_mail_attach(mail, kept.c_str(), "report.txt", 0), 1);
    EXPECT_EQ(sm_n_mail_attach("with_files", temporary.c_str(), nullptr, 1), 2);
    for (const std::string& bad : {empty, scratch.path(), scratch.path() + "/missing"}) {
        EXPECT_EQ(sm_mail_attach(mail, bad.c_str(), "", 0), PR_E_VALUE) << bad;
    }
    EXPECT_EQ(text(mail, PR_MAIL_ATTACHMENT_FILENAME, 1), "report.txt");
    EXPECT_EQ(prop_fetch_int({mail, PR_MAIL_ATTACHMENT_DELETE, 0, 2}), 1);
    EXPECT_EQ(set(mail, PR_MAIL_ATTACHMENT_TAG, "text/plain", 2), 0);
    EXPECT_EQ(text(mail, PR_MAIL_ATTACHMENT_TAG, 2), "text/plain");
    EXPECT_EQ(set(mail, PR_MAIL_ATTACHMENT_PATHNAME, empty, 1), PR_E_VALUE);
    EXPECT_EQ(text(mail, PR_MAIL_ATTACHMENT_PATHNAME, 1), kept);
    EXPECT_EQ(set(mail, PR_MAIL_ATTACHMENT_ENCODING, "base64", 3), PR_E_NO_ITEMS);

    EXPECT_EQ(set(mail, PR_MAIL_TO, "a@x"), 0);
    EXPECT_EQ(sm_mail_send(mail), 0);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].attachments, (std::vector<std::string>{kept, temporary}));
    EXPECT_TRUE(file_exists(kept));
    EXPECT_FALSE(file_exists(temporary));
}

TEST_F(MailTest, TextFromVariablesFieldsAndFiles) {
    names["memo"] = {.is_variable = true, .values = {"line one\nline two"}};
    names["lines"] = {.is_variable = false, .values = {"a", "b", "c"}};
    const int mail = sm_mail_new("");
    EXPECT_EQ(sm_mail_text(mail, "lines"), 0);
    EXPECT_EQ(text(mail, PR_MAIL_TEXT), "a\\nb\\nc\\n");
    EXPECT_EQ(sm_mail_text(mail, "memo"), 0);
    EXPECT_EQ(text(mail, PR_MAIL_TEXT), "line one\\nline two");
    EXPECT_EQ(sm_mail_text(mail, "unknown"), PR_E_VALUE);
    EXPECT_EQ(text(mail, PR_MAIL_TEXT), "line one\\nline two");

    const std::string big(1 << 20, 'x');
    EXPECT_EQ(sm_mail_file_text(mail, write_file("body.txt", big).c_str()), 0);
    EXPECT_EQ(sm_mail_file_text(mail, write_file("empty.txt", "").c_str()), 0);
    EXPECT_EQ(text(mail, PR_MAIL_TEXT), "");
    EXPECT_EQ(sm_mail_file_text(mail, write_file("body.txt", big).c_str()), 0);
    EXPECT_EQ(sm_mail_file_text(mail, (scratch.path() + "/missing").c_str()), PR_E_VALUE);
    EXPECT_EQ(sm_mail_file_text(mail, scratch.path().c_str()), PR_E_VALUE);
    EXPECT_EQ(set(mail, PR_MAIL_TO, "a@x"), 0);
    EXPECT_EQ(sm_mail_send(mail), 0);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].headers[MailItemCode::text], std::vector<std::string>{big});
}

TEST_F(MailTest, TextFromAFieldOfTheCurrentScreen) {
    mail_text_resolver = mail_resolve_reference;
    test::open_screen(R"(
        [[field]]
        name = "lines"
        line = 0
        column = 0
        length = 5
        elements = 4
        text = ["one", "two", "three"])");
    const int mail = sm_mail_new("");
    EXPECT_EQ(sm_mail_text(mail, "lines"), 0);
    EXPECT_EQ(text(mail, PR_MAIL_TEXT), "one\\ntwo\\nthree\\n");
    EXPECT_EQ(sm_mail_text(mail, "nothing_of_that_name"), PR_E_VALUE);
    EXPECT_EQ(text(mail, PR_MAIL_TEXT), "one\\ntwo\\nthree\\n");
}

TEST_F(MailTest, MessageInOneCall) {
    EXPECT_EQ(sm_mail_message("a@x, b@y", "Hello", "one\\ttwo"), 0);
    EXPECT_EQ(sm_mail_message("a@x", "", "bad\\q"), PR_E_VALUE);
    EXPECT_EQ(sm_mail_message("", "nobody", ""), PR_E_VALUE);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].headers[MailItemCode::to], (std::vector<std::string>{"a@x", "b@y"}));
    EXPECT_EQ(sent[0].headers[MailItemCode::subject], std::vector<std::string>{"Hello"});
    EXPECT_EQ(sent[0].headers[MailItemCode::text], std::vector<std::string>{"one\ttwo"});
}

TEST_F(MailTest, SettingsOfTheSystemObject) {
    EXPECT_EQ(prop_fetch_int({PR_MAIL_SYSTEM, PR_MAIL_PORT}), mail_default_port);
    struct Case {
        int property;
        int value;
        int result;
    };
    const Case cases[] = {
        {PR_MAIL_FLAGS, 7, 0},           {PR_MAIL_FLAGS, 8, 0},
        {PR_MAIL_FLAGS, 24, 0},          {PR_MAIL_FLAGS, 9, PR_E_VALUE},
        {PR_MAIL_FLAGS, 16, PR_E_VALUE}, {PR_MAIL_FLAGS, -1, PR_E_VALUE},
        {PR_MAIL_PORT, 25, 0},           {PR_MAIL_PORT, 65536, PR_E_VALUE},
        {PR_MAIL_PORT, -1, PR_E_VALUE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set(PR_MAIL_SYSTEM, c.property, c.value), c.result) << c.property << " " << c.value;
    }
    EXPECT_EQ(prop_fetch_int({PR_MAIL_SYSTEM, PR_MAIL_FLAGS}), 24);
    EXPECT_EQ(prop_fetch_int({PR_MAIL_SYSTEM, PR_MAIL_PORT}), 25);
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_CONNECTED, 1), PR_E_VALUE);  // CDO has no session
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_FLAGS, 0), 0);
    mail_transport = {};
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_CONNECTED, 1), PR_E_NO_WINDOW);  // no transport to log on with
    EXPECT_EQ(prop_fetch_int({PR_MAIL_SYSTEM, PR_MAIL_CONNECTED}), 0);
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_PASSWORD, "secret"), 0);
    EXPECT_EQ(text(PR_MAIL_SYSTEM, PR_MAIL_PASSWORD), "secret");
    EXPECT_EQ(text(PR_MAIL_SYSTEM, PR_MAIL_MAPI_WHERE_FAILED), "");
}

TEST_F(MailTest, ShutDownFreesEverythingAndARestartBeginsAfresh) {
    const int mail = sm_mail_new("left_over");
    const std::string temporary = write_file("temporary.txt", "t");
    EXPECT_EQ(sm_mail_attach(mail, temporary.c_str(), "", 1), 1);
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_PORT, 25), 0);
    EXPECT_EQ(set(PR_MAIL_SYSTEM, PR_MAIL_TO, "all@x"), 0);

    rt_shutdown_screen_manager();
    EXPECT_FALSE(exists(mail));
    EXPECT_FALSE(exists(PR_MAIL_SYSTEM));
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_EQ(prop_fetch_int({PR_MAIL_SYSTEM, PR_MAIL_PORT}), PR_E_OBJECT_ID);

    rt_init_screen_manager("");
    EXPECT_TRUE(exists(PR_MAIL_SYSTEM));
    EXPECT_EQ(prop_fetch_int({PR_MAIL_SYSTEM, PR_MAIL_PORT}), mail_default_port);
    EXPECT_EQ(text(PR_MAIL_SYSTEM, PR_MAIL_TO), "");
    EXPECT_EQ(sm_n_mail_send("left_over"), mail_not_found);
    EXPECT_GT(sm_mail_new("left_over"), 0);
}

}  // namespace
}  // namespace kov
