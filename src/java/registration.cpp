#include "java/registration.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <kov/api.h>
#include <kov/bundle.h>
#include <kov/characters.h>
#include <kov/chart.h>
#include <kov/chart_library.h>
#include <kov/clipboard.h>
#include <kov/com.h>
#include <kov/common_dialogs.h>
#include <kov/cursor.h>
#include <kov/dialogs.h>
#include <kov/dialogue.h>
#include <kov/display_attributes.h>
#include <kov/dm.h>
#include <kov/dm_data.h>
#include <kov/dm_driver.h>
#include <kov/dm_library.h>
#include <kov/dm_operations.h>
#include <kov/events.h>
#include <kov/fields.h>
#include <kov/file_operations.h>
#include <kov/fio.h>
#include <kov/group_occurrences.h>
#include <kov/help.h>
#include <kov/inquire.h>
#include <kov/install.h>
#include <kov/java.h>
#include <kov/keys.h>
#include <kov/kpl.h>
#include <kov/ldb.h>
#include <kov/library.h>
#include <kov/mail.h>
#include <kov/memory.h>
#include <kov/menu_item_changes.h>
#include <kov/menus.h>
#include <kov/messages.h>
#include <kov/mouse.h>
#include <kov/object_interface.h>
#include <kov/options.h>
#include <kov/presentation.h>
#include <kov/properties.h>
#include <kov/report.h>
#include <kov/screens.h>
#include <kov/scroll.h>
#include <kov/status_bar.h>
#include <kov/status_line.h>
#include <kov/system.h>
#include <kov/tab_event.h>
#include <kov/tm.h>
#include <kov/tm_generation.h>
#include <kov/wrap_store.h>
#include <kov/xml.h>

#include "java/natives.h"
#include "java/peer_natives.h"
#include "kpl/statement_hooks.h"
#include "objects/middleware_hooks.h"
#include "objects/report_hook.h"
#include "runtime/app_hook.h"
#include "screen/windows/extension_hooks.h"

namespace kov {

namespace java_natives {

int secret_argument(const char* name, std::initializer_list<JavaTraceValue> values) {
    if (std::string_view(name).find("prop_set") == std::string_view::npos) return -1;
    bool password = false;
    int last_text = -1;
    int index = 0;
    for (const JavaTraceValue& value : values) {
        if (value.type == JavaTraceType::integer && value.integer == PR_MAIL_PASSWORD) password = true;
        if (value.type == JavaTraceType::text) last_text = index;
        ++index;
    }
    return password ? last_text : -1;
}

}  // namespace java_natives

namespace {

using java_natives::Export;

constexpr JavaService service_for(std::string_view table) {
    if (table == "dmfunctions") return JavaService::database;
    if (table == "tmfunctions") return JavaService::transactions;
    if (table == "rwfunctions") return JavaService::reports;
    return JavaService::bridge;
}

struct ExportRow {
    std::string_view table;
    JNINativeMethod method;
};

const std::vector<ExportRow>& export_rows() {
    static const std::vector<ExportRow> rows = {
#define KOV_JAVA_EXPORT(table, function, shorthand) \
    {#table, Export<service_for(#table), ::function, NativeName{#function, shorthand}>::row()},
#ifdef _WIN32
#define KOV_JAVA_WINDOWS_EXPORT KOV_JAVA_EXPORT
#else
#define KOV_JAVA_WINDOWS_EXPORT(table, function, shorthand)
#endif
#include "java/exports.def"
#undef KOV_JAVA_EXPORT
#undef KOV_JAVA_WINDOWS_EXPORT
    };
    return rows;
}

const std::vector<JNINativeMethod>& table_of(std::string_view table) {
    static std::map<std::string_view, std::vector<JNINativeMethod>> tables;
    auto found = tables.find(table);
    if (found != tables.end()) return found->second;
    std::vector<JNINativeMethod>& methods = tables[table];
    for (const ExportRow& row : export_rows()) {
        if (row.table == table) methods.push_back(row.method);
    }
    return methods;
}

struct PeerRow {
    std::string_view class_name;
    JNINativeMethod method;
};

const std::vector<JNINativeMethod>& peer_table_of(std::string_view class_name) {
    static const PeerRow rows[] = {
#define KOV_JAVA_PEER(class_name, method, signature, kind, function) \
    {#class_name,                                                    \
     {const_cast<char*>(#method), const_cast<char*>(signature),      \
      reinterpret_cast<void*>(                                       \
          java_peer_natives::checked<java_peer_natives::PeerSignature{signature}, &java_peer_natives::function>())}},
#include "java/peers.def"
#undef KOV_JAVA_PEER
    };
    static std::map<std::string_view, std::vector<JNINativeMethod>> tables;
    auto found = tables.find(class_name);
    if (found != tables.end()) return found->second;
    std::vector<JNINativeMethod>& methods = tables[class_name];
    for (const PeerRow& row : rows) {
        if (row.class_name == class_name) methods.push_back(row.method);
    }
    return methods;
}

const std::vector<java_native_class_row>& class_rows() {
    static const std::vector<java_native_class_row> rows = {
        {"com.corvane.jni.Application", peer_table_of("Application")},
        {"com.corvane.jni.Screen", peer_table_of("Screen")},
        {"com.corvane.jni.Widget", peer_table_of("Widget")},
        {"com.corvane.jni.Field", peer_table_of("Field")},
        {"com.corvane.jni.Grid", peer_table_of("Grid")},
        {"com.corvane.jni.Group", peer_table_of("Group")},
        {"com.corvane.jni.CFunctions", table_of("cfunctions_menu")},
        {nullptr, table_of("cfunctions")},
        {nullptr, table_of("cfunctions_prop")},
        {nullptr, table_of("cfunctions_dtofield")},
    };
    return rows;
}

std::string dotted(std::string_view name) {
    std::string text(name);
    for (char& c : text) c = c == '/' ? '.' : c;
    return text;
}

int register_class(JNIEnv* env, std::string_view name, jclass type, std::span<const JNINativeMethod> table) {
    const jint result = env->RegisterNatives(type, table.data(), static_cast<jint>(table.size()));
    if (result != 0) {
        env->ExceptionClear();
        java_message(SM_JAVA_NATIVES, {dotted(name)});
    }
    return result;
}

int keep_and_register(JavaService service, void* record, const char* class_name, std::string_view table) {
    if (!record) return -1;
    java_service_rec& kept = java_kept_services[static_cast<int>(service)];
    kept = *static_cast<const java_service_rec*>(record);
    const std::vector<JNINativeMethod>& methods = table_of(table);
    return kept.entry(java_op_register_class, class_name, methods.data(), static_cast<int>(methods.size()));
}

}  // namespace

std::span<const java_native_class_row> java_native_class_table() { return class_rows(); }

std::span<const JNINativeMethod> java_module_methods(const char* class_name) {
    const std::string_view name(class_name);
    if (name.ends_with("DMFunctions")) return table_of("dmfunctions");
    if (name.ends_with("TMFunctions")) return table_of("tmfunctions");
    if (name.ends_with("RWFunctions")) return table_of("rwfunctions");
    return {};
}

int java_register_class_by_name(const char* name, const JNINativeMethod* table, int count) {
    JNIEnv* env = java_bridge().env;
    if (!env || !name) return -1;
    const jclass type = java_find_class(env, java_bridge().system_loader, name);
    if (!type) return -1;
    const LocalRef found(env, type);
    return register_class(env, name, type, {table, static_cast<std::size_t>(count)});
}

int java_natives_register() {
    JavaBridge& bridge = java_bridge();
    JNIEnv* env = bridge.env;
    jclass current = nullptr;
    std::string current_name;
    for (const java_native_class_row& row : class_rows()) {
        if (row.class_name) {
            if (current) env->DeleteLocalRef(current);
            current = java_find_class(env, bridge.system_loader, row.class_name);
            current_name = row.class_name;
            if (!current) return -1;
        }
        if (register_class(env, current_name, current, row.methods) != 0) {
            env->DeleteLocalRef(current);
            return -1;
        }
    }
    if (current) env->DeleteLocalRef(current);

    java_service_rec record{java_event_hook, bridge.monitor};
    if (dbi_hook && dbi_hook(DbiRequest::java_natives, 0, &record) != 0) return -1;
    if (database_hook && database_hook(DatabaseEvent::register_java, 0, 0, 0, &record) != 0) return -1;
    if (middleware_hook && middleware_hook(MiddlewareRequest::java_natives, &record) != 0) return -1;
    if (xa_hook && xa_hook(XaRequest::java_natives, 0, &record) != 0) return -1;
    if (rw_event_hook && rw_event_hook(ReportEvent::register_java, 0, &record) != 0) return -1;
    if (app_hook && app_hook(AppRequest::java_natives, 0, &record) != 0) return -1;
    return 0;
}

int dm_java_register_natives(void* record) {
    return keep_and_register(JavaService::database, record, "com.corvane.jni.DMFunctions", "dmfunctions");
}

int tm_java_register_natives(void* record) {
    return keep_and_register(JavaService::transactions, record, "com.corvane.jni.TMFunctions", "tmfunctions");
}

int rw_java_register(void* record) {
    return keep_and_register(JavaService::reports, record, "com/corvane/jni/RWFunctions", "rwfunctions");
}

void java_forget_registrations() {
    for (java_service_rec& kept : java_kept_services) kept = {};
}

}  // namespace kov
