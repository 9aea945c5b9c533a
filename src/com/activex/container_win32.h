// What an in-place ActiveX control asks of the screen that holds it: one small site object for each interface,
// answering for the host window, the frame and its accelerators, the widget's colours and font, its status text and
// the conversion of coordinates. Most other container services are declined.
#pragma once

#include <windows.h>

#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>

#include "com/engine/records_win32.h"

namespace kov {

struct wc_control_rec;
struct field_rec;
class KovContainer;

// The part every site shares: a count of references and the container. Once the container has let it go the site
// answers E_UNEXPECTED, whoever still holds it.
class KovSiteBase {
public:
    explicit KovSiteBase(KovContainer& container) : container_(&container) {}
    KovSiteBase(const KovSiteBase&) = delete;
    KovSiteBase& operator=(const KovSiteBase&) = delete;
    virtual ~KovSiteBase() = default;

    void detach() { container_ = nullptr; }
    virtual IUnknown* unknown() = 0;

protected:
    bool gone() const noexcept { return container_ == nullptr; }
    HRESULT answer(HRESULT result) const noexcept { return gone() ? E_UNEXPECTED : result; }
    HRESULT query(REFIID iid, void** result);
    ULONG add_reference() noexcept { return ++references_; }
    ULONG release_reference() noexcept {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    KovContainer* container_;

private:
    ULONG references_ = 1;
};

// Each site is created on its first request and lives, held once by the container, until the container goes.
enum class Site { client, in_place, frame, container, control, ambients, simple_frame, count };

class KovContainer {
public:
    explicit KovContainer(wc_control_rec& control);
    KovContainer(const KovContainer&) = delete;
    KovContainer& operator=(const KovContainer&) = delete;
    virtual ~KovContainer();

    // The sites, the ambient dispatch and the ambient font; E_NOINTERFACE for anything else.
    virtual HRESULT query_interface(REFIID iid, void** result);

    // The widget's colours as the screen paints them, and the font that applies to it.
    void read_colors();
    void build_font();

    // The in-place object that the control made active, held once; null for none.
    void set_active_object(IOleInPlaceActiveObject* object);
    IOleInPlaceActiveObject* active_object() const { return active_.get(); }

    wc_control_rec& control() const { return *control_; }
    field_rec& widget() const;

    HWND window = nullptr;  // the host window, once it exists
    bool user_mode = true;  // the screen is shown, not only displayed
    bool sizes_from_window = true;
    bool modeless_enabled = true;
    COLORREF background = 0xC0C0C0;
    COLORREF foreground = 0;

protected:
    // Lets go of the sites, the font and the active object; the sites then answer E_UNEXPECTED.
    void tear_down_container();
    // Lets go of what OLE made for the container, before OLE goes.
    void release_font() { font_.reset(); }

private:
    KovSiteBase* site(Site which);

    wc_control_rec* control_;
    ComPtr<IFontDisp> font_;
    KovSiteBase* sites_[static_cast<int>(Site::count)] = {};
    ComPtr<IOleInPlaceActiveObject> active_;
};

}  // namespace kov
