#include "rw/drivers/destination.h"

#include "kov/cursor.h"
#include "objects/application.h"
#include "runtime/platform_hook.h"
#include "rw/output/device.h"
#include "rw/output/raise.h"

namespace kov {

namespace {

std::string quoted(std::string_view file) { return "\"" + std::string(file) + "\""; }

}  // namespace

void rw_remove_output(std::string_view path) { remove_file(path); }

std::FILE* rw_output_file::open(std::string_view path, ReplacementMode mode) {
    file_.emplace(path, mode);
    if (!file_->get()) {
        file_.reset();
        rw_output_raise(rw_error(ErrorClass::error, ErrorContext::file, RwMessage::cannot_create_output),
                        ErrorSlot::file, path);
        return nullptr;
    }
    return file_->get();
}

bool rw_output_file::store(const rw_device_rec* device) {
    if (!file_) return false;
    // What failed on its way is not the whole output: it goes, and the old file stays.
    const bool stored = !rw_device_failed(device) && file_->commit();
    file_.reset();
    return stored;
}

bool rw_write_all(std::FILE* stream, std::string_view bytes) {
    return bytes.empty() || (stream && std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size());
}

File rw_spool_open(std::string_view destination, rw_temp_file& temporary) {
    if (destination.empty()) {
        rw_output_raise(rw_error(ErrorClass::error, ErrorContext::general, RwMessage::no_output));
        return nullptr;
    }
    std::optional<NewFile> file = open_temporary_file();
    if (!file) {
        rw_output_raise(rw_error(ErrorClass::error, ErrorContext::file, RwMessage::cannot_create_output),
                        ErrorSlot::file, destination);
        return nullptr;
    }
    temporary = rw_temp_file(file->path);
    return std::move(file->file);
}

bool rw_spool_deliver(std::string_view destination, std::string_view file, bool copy) {
    bool delivered = false;
    if (copy) {
        File from = rt_fopen(file, OpenMode::read);
        // A file named as the destination keeps its old contents until the copy is whole.
        std::optional<FileReplacement> to;
        if (from) to.emplace(destination, ReplacementMode::write);
        if (to && to->get()) {
            delivered = true;
            char piece[4096];
            for (size_t count; (count = std::fread(piece, 1, sizeof piece, from.get())) > 0;) {
                if (std::fwrite(piece, 1, count, to->get()) != count) {
                    delivered = false;
                    break;
                }
            }
            delivered = !std::ferror(from.get()) && delivered && to->commit();
        }
    } else {
        delivered = rt_system_command(std::string(destination) + " " + quoted(file)) == 0;
    }
    sm_rescreen();
    if (!delivered)
        rw_output_raise(rw_error(ErrorClass::error, ErrorContext::general, RwMessage::cannot_open_spool),
                        ErrorSlot::extra, destination);
    return delivered;
}

bool rw_spool_finish(std::string_view destination, bool by_command, rw_temp_file& temporary) {
    if (temporary.empty()) return true;
    const bool delivered = destination.empty() || rw_spool_deliver(destination, temporary.path(), !by_command);
    temporary.remove();
    return delivered;
}

bool rw_destination_open(rw_device_rec* device, std::FILE* parent_stream, bool procedure_accepted,
                         rw_destination& destination) {
    const std::string& output = rw_device_text(device, DeviceInquiry::output);
    const std::string& spool = rw_device_text(device, DeviceInquiry::spool);
    const bool has_parent = rw_device_parent_driver_state(device) != nullptr;
    if (!output.empty()) {
        const bool anew = rw_device_number(device, DeviceInquiry::new_file) == 1;
        destination.stream = destination.output.open(output, anew ? ReplacementMode::write : ReplacementMode::append);
        return destination.stream != nullptr;
    } else if (!spool.empty()) {
        destination.own = rw_spool_open(spool, destination.spool);
        if (!destination.own) return false;
    } else if (!has_parent && prop_app_in_web()) {
        destination.web = true;
        return true;
    } else if (!has_parent || !parent_stream) {
        if (procedure_accepted) return true;
        rw_spool_open({}, destination.spool);
        return false;
    } else {
        destination.stream = parent_stream;
        destination.shared = true;
        return true;
    }
    destination.stream = destination.own.get();
    return true;
}

bool rw_destination_close(rw_device_rec* device, rw_destination& destination) {
    bool ok = true;
    const auto failed_writing = [&](const std::string& file) {
        rw_output_raise(rw_error(ErrorClass::error, ErrorContext::file, RwMessage::write_error), ErrorSlot::file, file);
        ok = false;
    };
    if (destination.output && !destination.output.store(device)) {
        // A failure on the way was told as it came.
        if (!rw_device_failed(device)) failed_writing(rw_device_text(device, DeviceInquiry::output));
        ok = false;
    }
    if (destination.own && rt_fclose(std::move(destination.own)) != 0) failed_writing(destination.spool.path());
    destination.stream = nullptr;
    if (!destination.spool.empty()) {
        // A spool command of the device file runs with the file; a spool destination named by the run is a file
        // or port that receives a copy.
        // What could not be written whole is not delivered.
        const std::string spool = ok ? rw_device_text(device, DeviceInquiry::spool) : std::string();
        ok = rw_spool_finish(spool, rw_device_spool_is_command(device), destination.spool) && ok;
    }
    return ok;
}

}  // namespace kov
