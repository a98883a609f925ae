// The cells an event gives the play-by-play report. Texts are HTML: names
// and play texts are escaped here, where the cell is built.

#include "Korvex/core/pbp/KorvexPeriod.h"
#include "Korvex/core/records/KorvexActiveComp.h"
#include "Korvex/core/records/KorvexDBRecord.h"
#include "Platform/Format.h"
#include "Volleyball/model/PlixEvent.h"
#include "Volleyball/model/PlixSegment.h"

// A leading empty cell is pushed even when the event has no game, so the heading row always holds
// at least that one cell.
void CPlixEvent::AddPbpGameHeadingCells(TPlixPbpCellRow& cells) const {
    CHTMLCell cell;
    cells.push_back(cell);
    const CKorvexPeriod* game = GetPeriod();
    if (!game) return;
    // GetRules reads the season's Rules.ini on every call. A ShowSets rule of 1 labels game 2 "Set
    // 2"; any other value uses the game's own play text.
    cell.text = GetRules().GetShowSetsRule() == 1 ? Format("Set %d", game->GetPeriodNum()) : game->GetPlayText();
    cells.push_back(cell);
    cell.text = "Play by Play";
    cell.hAlign = "CENTER";
    cells.push_back(cell);
    // The one cell object is reused for every push, so without this reset the title's centring
    // would carry into the team cells.
    cell.hAlign = "LEFT";
    cell.text = HtmlEscape(GActiveTeam::GetHomeTMID().GetAbbr());
    cells.push_back(cell);
    cell.text = kPlixNbsp;
    cells.push_back(cell);
    cell.text = HtmlEscape(GActiveTeam::GetVisitorTMID().GetAbbr());
    cells.push_back(cell);
}

void CPlixEvent::AddPbpRowCells(TPlixPbpCellRow& cells, bool fullMode) const {
    // Non-rally events, and every event in full mode, give one cell: their plays' texts joined by
    // <BR>, or the event's own text when it has no plays. Otherwise a rally gives only what its
    // last play adds.
    if (GetEventType() != eEventRally || fullMode) {
        CHTMLCell cell;
        if (!GetHeadSegment()) cell.text = HtmlEscape(GetPlayText());
        // Each text is escaped before it is joined, so the <BR> separators stay markup.
        for (const CKorvexSegment* p = GetHeadSegment(); p; p = p->GetNextSegment())
            cell.text += (p == GetHeadSegment() ? "" : "<BR>") + HtmlEscape(p->GetPlayText());
        cells.push_back(cell);
        return;
    }
    if (auto* last = dynamic_cast<const CPlixSegment*>(GetTailSegment())) last->AddPbpTextCell(cells);
}

void CPlixEvent::AddPbpPlayCells(TPlixPbpCellRow& cells) const {
    CHTMLCell cell;
    cell.vAlign = "TOP";
    const int kind = GetEventType();
    // Ends of a game or match leave the score cell empty, but it is still pushed, so the
    // description is always the second cell.
    if (kind != eEventEndOfPeriod && kind != eEventEndOfComp) {
        GIPRec after;
        ComputeGIP(after);
        cell.text = PbpScoreCellText(after.m_nHomePoints, after.m_nVisitorPoints);
        cell.hAlign = "CENTER";
    }
    cells.push_back(cell);

    std::string last, first;
    if (kind == eEventRally && GetHeadSegment()) {
        // The server comes from the lead slot of the rally's first play. A player with no number
        // or no readable record leaves both names empty.
        CKorvexDBPlayerRec server(TPlrID(GetHeadSegment()->GetPlayer(CPlixSegment::kSlotLead)));
        if (server.GetAutoNumber() && server.GetRecord()) {
            last = server.LASTNAME;
            first = server.FIRSTNAME;
        }
    }
    bool visitor = Team().IsValid() && Team() == GActiveTeam::GetVisitorTMID();
    // A time-out is the side's that took it, which its play names: the
    // event belongs to the side entering at the time, mostly the other.
    if (kind == eEventTimeOut && GetHeadSegment()) {
        const int type = GetHeadSegment()->GetPlayType();
        if (type == CPlixSegment::kHomeTimeOut || type == CPlixSegment::kVisitorTimeOut)
            visitor = type == CPlixSegment::kVisitorTimeOut;
    }
    cell.text = PbpDescriptionCellText(kind, visitor, last, first);
    cells.push_back(cell);
}

void CPlixEvent::AddPbpScoreCells(TPlixPbpCellRow& cells) const {
    CHTMLCell cell;
    cell.hAlign = "CENTER";
    cell.vAlign = "BOTTOM";
    auto add = [&](const std::string& text) {
        cell.text = text;
        cells.push_back(cell);
    };
    const TTmID winner = GetRallyWinner();
    // Only the winner's column shows a score, taken after this rally: home winning to 5-3 gives
    // "5", blank, blank.
    if (winner.IsValid()) {
        GIPRec after;
        ComputeGIP(after);
        add(winner == GActiveTeam::GetHomeTMID() ? Format("%d", after.m_nHomePoints) : kPlixNbsp);
        add(kPlixNbsp);
        add(winner == GActiveTeam::GetVisitorTMID() ? Format("%d", after.m_nVisitorPoints) : kPlixNbsp);
    } else if (GetEventType() == eEventRally) {
        // A rally without a point passed the serve, unless it was replayed.
        add(kPlixNbsp);
        // A side out shows "SO"; a replayed rally shows only blanks.
        add(IsSideOut() ? "SO" : kPlixNbsp);
        add(kPlixNbsp);
    }
}
