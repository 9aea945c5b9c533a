// The property bag that a control loads itself from: a widget's stored properties by name and type.
#include "com/activex/property_bag_win32.h"

#include <windows.h>

#include <oleauto.h>

#include <kov/properties.h>

#include "com/engine/records_win32.h"
#include "com_fixture.h"
#include "objects/field.h"
#include "support/screens.h"
#include "support/windows/com_unknown.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::Field;

class PropertyBagTest : public ComTest {
protected:
    PropertyBagTest() {
        open_screen(R"(
            [[field]]
            name = "control"
            type = "activex"
            length = 10
            control_properties = ["Caption=Hello", "(int)Count=7", "(bool)Shown=-1", "(color)Back=#FF0000",
                                  "(date)Day=2026-12-29", "Empty="]
            loaded_properties = ["(int)Extra=3"]
            last_loaded_properties = ["Last=z"])");
        widget_ = object_cast<field_rec>(obj_from_id(sm_prop_id_widget(PR_CURRENT_SCREEN, "control")));
        bag_ = KovPropertyBag::make(*widget_);
    }
    ~PropertyBagTest() override { bag_->Release(); }

    // What Read gives for a name into a VARIANT of that type, as "vt:text".
    std::string read(const wchar_t* name, VARTYPE type) {
        VARIANT value;
        VariantInit(&value);
        value.vt = type;
        const HRESULT result = bag_->Read(name, &value, nullptr);
        if (FAILED(result)) return "failed " + std::to_string(result);
        VARIANT text;
        VariantInit(&text);
        const VARTYPE got = value.vt;
        VariantChangeType(&text, &value, 0, VT_BSTR);
        VariantClear(&value);
        std::string shown = std::to_string(got) + ":" + com_ansi_of(text.bstrVal);
        VariantClear(&text);
        return shown;
    }

    field_rec* widget_ = nullptr;
    KovPropertyBag* bag_ = nullptr;
};

TEST_F(PropertyBagTest, ReadsByNameAndTypeAndKnowsWhatWasNotRead) {
    EXPECT_EQ(read(L"caption", VT_EMPTY), "8:Hello");
    EXPECT_EQ(read(L"Count", VT_EMPTY), "22:7");
    EXPECT_EQ(read(L"Shown", VT_EMPTY), "11:-1");
    EXPECT_EQ(read(L"Back", VT_I4), "3:255");
    EXPECT_EQ(read(L"Day", VT_DATE).substr(0, 2), "7:");
    EXPECT_EQ(read(L"Extra", VT_I2), "2:3");
    EXPECT_EQ(read(L"Caption", VT_I4), "failed " + std::to_string(E_FAIL));
    // Items without a value are not in the bag.
    EXPECT_EQ(read(L"Empty", VT_EMPTY), "failed " + std::to_string(E_INVALIDARG));
    EXPECT_EQ(bag_->Read(nullptr, nullptr, nullptr), E_POINTER);
    EXPECT_THAT(bag_->unread(), ElementsAre(Field(&AxPropertyItem::name, "Last")));
}

TEST_F(PropertyBagTest, WritesKeepTheirOwnEntriesAndSkipBookkeeping) {
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = 5;
    for (const wchar_t* skipped : {L"_ExtentX", L"Version", L"_StockProps"})
        EXPECT_EQ(bag_->Write(skipped, &value), S_OK);
    EXPECT_EQ(bag_->Write(L"Width", &value), S_OK);
    EXPECT_EQ(bag_->Write(L"Aspect", &value), S_OK);
    EXPECT_EQ(read(L"Width", VT_EMPTY), "22:5");
    EXPECT_EQ(read(L"aspect", VT_BSTR), "8:5");
    // A value that cannot be a text is refused.
    value.vt = VT_UNKNOWN;
    value.punkVal = nullptr;
    EXPECT_EQ(bag_->Write(L"Object", &value), E_FAIL);
    std::vector<std::string> names;
    for (const AxPropertyItem& item : bag_->unread()) names.push_back(item.name);
    EXPECT_THAT(names, ElementsAre("Back", "Caption", "Count", "Day", "Extra", "Last", "Shown"));
}

// A value the control wrote reads back as the type it asks for, as the system converts it: currency has no typed
// entry and is kept as text, and a text of the system's own spelling reads as a boolean.
TEST_F(PropertyBagTest, WhatAControlWroteReadsBackAsTheTypeItAsksFor) {
    VARIANT price;
    VariantInit(&price);
    price.vt = VT_CY;
    price.cyVal.int64 = 125000;
    VARIANT shown;
    VariantInit(&shown);
    shown.vt = VT_BSTR;
    shown.bstrVal = SysAllocString(L"True");
    ASSERT_EQ(bag_->Write(L"Price", &price), S_OK);
    ASSERT_EQ(bag_->Write(L"Visible", &shown), S_OK);
    VariantClear(&shown);
    const struct {
        const wchar_t* name;
        VARTYPE type;
        std::string read;
    } cases[] = {
        {L"Price", VT_CY, "6:12.5"},    {L"Price", VT_R8, "5:12.5"},
        {L"Visible", VT_BOOL, "11:-1"}, {L"Count", VT_CY, "6:7"},
        {L"Count", VT_BSTR, "8:7"},     {L"Caption", VT_BOOL, "failed " + std::to_string(E_FAIL)},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.name, c.type), c.read) << c.type;
}

// The control may ask the bag for IUnknown and IPropertyBag, and gets itself with a reference more; nothing else.
TEST_F(PropertyBagTest, AnswersForItsOwnInterfacesOnly) {
    expect_unknown_answers(static_cast<IPropertyBag*>(bag_), IID_IPropertyBag, IID_IPropertyBag2);
}

}  // namespace
}  // namespace kov::test
