#pragma once
// The volleyball match dialog: the core's match dialog in volleyball words
// ("Arena", "# of Games", "S&ave Match", ...), with the volleyball columns
// of the match (arena, referees, tournament, number of games) read and
// written through CPlixCompRec. A new match starts with 5 games.
// User-interface thread.

#include "Korvex/gui/KorvexDlgGameFull.h"

class CPlixDlgMatchFull : public CKorvexDlgGameFull {
    Q_OBJECT
public:
    // mode 0: a new match; 1: the match list (the given match selected).
    CPlixDlgMatchFull(int mode, const std::string& season, unsigned long compId, QWidget* parent = nullptr);

    int OnInitDialog() override;
    void LimitTextLength() override;
    void ResetFields(EFieldSet set) override;
    int OnButtonSaveGame() override;

protected:
    // The tournament, stored through the match record's own operation.
    int SaveSportColumns(CKorvexDBCompRec& record) override;
};
