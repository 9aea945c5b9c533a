// The in-process server of the test object and the test control.
#include <cstdio>
#include <cstdlib>

#include "test_control.h"
#include "test_object.h"

using namespace kovtest;

namespace {

class ControlFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
        *result = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* control = new TestControl;
        const HRESULT answer = control->QueryInterface(iid, result);
        control->Release();
        return answer;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        server_locks += lock ? 1 : -1;
        return S_OK;
    }
};

// A program that hosts the control tells where to leave, as the server goes, how many of its objects still live,
// and what the frame that a control kept answers then.
void report_live_objects() {
    const char* log = std::getenv("KOVTEST_LIVE_LOG");
    if (!log || !*log) return;
    std::FILE* file = std::fopen(log, "a");
    if (!file) return;
    std::fprintf(file, "live=%ld\n", live_objects);
    if (kept_frame) {
        const HRESULT status = kept_frame->SetStatusText(L"late");
        HWND window = GetDesktopWindow();  // to see it cleared
        const HRESULT window_answer = kept_frame->GetWindow(&window);
        std::fprintf(file, "late=%08lx window=%08lx%s\n", static_cast<unsigned long>(status),
                     static_cast<unsigned long>(window_answer), window ? " and a window" : "");
        kept_frame->Release();
        kept_frame = nullptr;
    }
    std::fclose(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) module = instance;
    if (reason == DLL_PROCESS_DETACH) report_live_objects();
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** result) {
    static Factory factory(clsid_test);
    static ControlFactory controls;
    if (!result) return E_POINTER;
    *result = nullptr;
    if (clsid == clsid_control) return controls.QueryInterface(iid, result);
    if (clsid != clsid_test) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(iid, result);
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    return live_objects == 0 && server_locks == 0 ? S_OK : S_FALSE;
}

// What a test asks after everything should have been released.
extern "C" __declspec(dllexport) long WINAPI KovTestLiveObjects() { return live_objects; }
