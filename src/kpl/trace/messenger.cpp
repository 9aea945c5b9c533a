#include "kpl/trace/messenger.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include <kov/dialogs.h>
#include <kov/kpl.h>

#include "fields/reference.h"
#include "fields/scanning.h"
#include "objects/application.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t max_url_length = 250;
constexpr std::string_view url_key = "WebSocketURL";  // in the INI file, and as a cookie
constexpr std::string_view default_class = "com.corvane.websocket.DebugMessenger";
constexpr int trace_message_type = 4097;

std::string for_json(std::string_view text) {
    constexpr std::string_view special = "\b\t\n\f\r\"\\";
    constexpr std::string_view letters = "btnfr\"\\";
    std::string escaped;
    for (const char c : text) {
        const std::size_t index = special.find(c);
        escaped += index != std::string_view::npos ? std::string{'\\', letters[index]} : std::string{c};
    }
    return escaped;
}

std::string for_call_text(std::string_view text) {
    std::string escaped;
    for (const char c : text) escaped += ref_is_escapable(c) ? std::string{'\\', c} : std::string{c};
    return escaped;
}

std::string url_decoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view digits = text.substr(i + 1, text[i] == '%' ? 2 : 0);
        unsigned char code = 0;
        const bool is_escape =
            digits.size() == 2 && std::from_chars(digits.begin(), digits.end(), code, 16).ptr == digits.end();
        decoded += is_escape ? static_cast<char>(code) : text[i];
        if (is_escape) i += digits.size();
    }
    return decoded;
}

std::string cookie(std::string_view name) {
    const std::optional<reference_rec> variable = ref_resolve("@cgi_http_cookie");
    const std::string cookies = "; " + (variable ? ref_get_text(*variable) : "");
    const std::string start = format_text("; %s=", name);
    const std::size_t found = cookies.find(start);
    if (found == std::string::npos) return {};
    const std::string_view value = std::string_view(cookies).substr(found + start.size());
    return url_decoded(value.substr(0, value.find(';')));
}

}  // namespace

int create_messenger(std::string_view url) {
    const std::string_view section = prop_app_in_web() ? "Corvane Web" : "Corvane Options";
    const bool from_ini_file = url.empty() || equals_caseless(url, "default");
    const std::string address =
        from_ini_file ? cfg_ini_get_string(section, url_key).substr(0, max_url_length) : std::string(url);
    const std::string java_class = cfg_ini_get_string(section, "WebSocketClass", default_class);

    const std::string text = address.empty()
                                 ? format_text(R"("%s")", java_class)
                                 : format_text(R"x("%s(String)", ("%s"))x", java_class, for_call_text(address));
    const int messenger = java_create_hook ? java_create_hook(text.c_str()) : 0;
    if (messenger <= 0) sm_emsg(format_text("Failed to create java object for: %s", java_class).c_str());
    return std::max(messenger, 0);
}

void send_to_messenger(int messenger, const TraceRecord& record, std::string_view line) {
    static bool sending = false;  // The Java call raises trace events of its own.
    if (sending || !java_call_hook) return;
    const ScopedValue guard(sending, true);
    const ScopeExit restore([was_in_kpl = sm_set_inkpl(1)] { sm_set_inkpl(was_in_kpl); });

    std::string channel = "defaultTrace";
    if (prop_app_in_web()) {
        java_call_hook(format_text(R"(%d, "setUrl", "%s")", messenger, for_call_text(cookie(url_key))).c_str());
        channel = cookie("JSESSIONID");
    }
    const std::tm time = local_time_of(record);
    const std::string call = format_text(
        R"(%d, 'sendTraceMessage(String)', '{"channelId" : "%s", "tm" : { "hour" : %d, "min" : %d, "sec" : %d }, )"
        R"("widgetId" : %d, "formSerial" : %d, "why" : %d, "value" : %d, "verb" : %d, "messageType" : %d, )"
        R"("subject" : "%s", "content" : "%s"}')",
        messenger, for_call_text(for_json(channel)), time.tm_hour, time.tm_min, time.tm_sec, 0, record.screen_handle,
        record.code, record.value, record.verb, trace_message_type, "TraceMessage", for_call_text(for_json(line)));
    java_call_hook(call.c_str());
}

}  // namespace kov
