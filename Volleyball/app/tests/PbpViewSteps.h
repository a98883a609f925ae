#pragma once
// The play-by-play screen's match as the tests at the window reach it: its
// games and rallies by number, and a row of its list clicked as the scorer
// clicks one.

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

#include "Korvex/core/pbp/KorvexCompetition.h"
#include "Korvex/core/pbp/KorvexEvent.h"
#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/gui/KorvexPbpTreeCtrl.h"
#include "Volleyball/app/PlixViewPbp.h"

// The n-th game of the match the view shows (from 1).
inline CKorvexPeriod* NthGame(CPlixViewPbp& view, int n) {
    CKorvexPeriod* g = view.GetDocument()->GetCompetition()->GetHeadPeriod();
    for (int i = 1; g && i < n; ++i) g = g->GetNextPeriod();
    return g;
}

// The n-th rally of a game (from 1).
inline CKorvexEvent* NthRally(CPlixViewPbp& view, int game, int n) {
    for (CKorvexEvent* e = NthGame(view, game)->GetHeadEvent(); e; e = e->GetNextEvent())
        if (e->IsRallyEvent() && e->GetHeadSegment() && --n == 0) return e;
    return nullptr;
}

// A row of the play-by-play list clicked: the panel shows its play.
inline void ClickListRow(CPlixViewPbp& view, const IZorLibEditableObject* obj) {
    CKorvexPbpTreeCtrl& tree = view.GetTree();
    const QModelIndex item = tree.FindItem(obj);
    ASSERT_TRUE(item.isValid());
    tree.scrollTo(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(item).center());
    QCoreApplication::processEvents();
}
