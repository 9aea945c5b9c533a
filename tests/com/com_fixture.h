#pragma once

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include <kov/com.h>
#include <kov/object_interface.h>

#include "com/interface.h"
#include "com/providers.h"
#include "com/result.h"
#include "kpl/kpl_test.h"
#include "objects/com_hook.h"
#include "objects/ids.h"

namespace kov::test {

// A KPL session with the COM functions installed, and an engine that records each request and answers as told.
class ComTest : public KplTest {
protected:
    struct Recorded {
        ComRequest code;
        ObjectId object;
        std::string name, arguments, value, license;
    };

    ComTest() {
        com_install();
        requests.clear();
        answer = 0;
        result_text = "done";
        created_id = 77;
    }
    ~ComTest() override {
        com_request_hook = nullptr;
        sm_com_onerror(nullptr);
        sm_obj_onerror(nullptr);
        com_record_result(0);
    }

    static std::string text(const char* value) { return value ? value : "(null)"; }

    static int engine(ComRequest code, com_request_rec& request) {
        requests.push_back({code, request.object_id, text(request.name), text(request.arguments), text(request.value),
                            text(request.license)});
        if (code == ComRequest::hresult_text) {
            request.result = "engine text";
            return 0;
        }
        if (code == ComRequest::create_from_name || code == ComRequest::create_server ||
            code == ComRequest::attach_running) {
            request.object_id = created_id;
        }
        if (answer == 0) request.result = result_text.c_str();
        return answer;
    }
    void start_engine() { com_request_hook = engine; }

    static inline std::vector<Recorded> requests;
    static inline int answer = 0;
    static inline std::string result_text;
    static inline int created_id = 0;
};

}  // namespace kov::test
