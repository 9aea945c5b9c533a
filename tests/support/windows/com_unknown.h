// What one of our COM objects answers through its IUnknown.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <unknwn.h>

#include "support/called_from.h"

namespace kov::test {

// The object, holding only its maker's reference, answers for IUnknown and `own` with itself and a reference more,
// for `foreign` with nothing, refuses a null result pointer, and counts AddRef and Release.
inline void expect_unknown_answers(IUnknown* object, const IID& own, const IID& foreign, CalledFrom = {}) {
    for (const IID* asked : {&IID_IUnknown, &own}) {
        void* answer = nullptr;
        ASSERT_EQ(object->QueryInterface(*asked, &answer), S_OK);
        EXPECT_EQ(answer, static_cast<void*>(object));
        EXPECT_EQ(object->Release(), 1u);
    }
    void* answer = &answer;
    EXPECT_EQ(object->QueryInterface(foreign, &answer), E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(object->QueryInterface(own, nullptr), E_POINTER);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
}

}  // namespace kov::test
