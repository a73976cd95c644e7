/*
 * Decides whether two card stores hold equal cards, field by field and flag by flag, so a round
 * trip that drops, reorders or alters any card is caught.
 */
#pragma once
// What the fuzz targets compare after a round trip: every text, flag and card, in array order.
#include "cardstore/cardstore.h"

inline bool SameCard(const CCard& a, const CCard& b) {
    return a.GetCategory() == b.GetCategory() && a.GetDate() == b.GetDate() &&
           a.GetField1() == b.GetField1() && a.GetField2() == b.GetField2() &&
           a.GetField3() == b.GetField3() && a.GetField4() == b.GetField4() && a.GetNote() == b.GetNote() &&
           a.GetAutoAccess() == b.GetAutoAccess() && a.GetNewWindow() == b.GetNewWindow();
}

inline bool SameCards(const CCardStore& a, const CCardStore& b) {
    for (int i = 0; i < CATEGORY_COUNT; ++i) {
        const CCardArray& x = a.GetCategoryArray(i);
        const CCardArray& y = b.GetCategoryArray(i);
        // Counts are compared first, so the loop below never indexes past the shorter array.
        if (x.GetCount() != y.GetCount()) {
            return false;
        }
        // Position matters: the same cards in another order count as different.
        for (int32_t k = 0; k < x.GetCount(); ++k) {
            if (!SameCard(*x.GetCard(k), *y.GetCard(k))) {
                return false;
            }
        }
    }
    return true;
}
