/*
 * Routes a command id through an ordered list of targets. Update finds the command's state, and
 * Execute asks Update first and then runs the first handler found.
 */
#include "Korvex/gui/KorvexCommand.h"

const CKorvexCommandMap::Handler* CKorvexCommandMap::FindHandler(int id) const {
    auto it = m_handlers.find(id);
    // The pointer points into the map and holds only while that map is unchanged; it is null when
    // the id has no entry.
    return it == m_handlers.end() ? nullptr : &it->second;
}

const CKorvexCommandMap::UpdateRule* CKorvexCommandMap::FindUpdateRule(int id) const {
    auto it = m_rules.find(id);
    return it == m_rules.end() ? nullptr : &it->second;
}

CKorvexCmdUI CKorvexCommandRouter::Update(const Targets& targets, int id) {
    CKorvexCmdUI ui(id);
    for (const IKorvexCommandTarget* t : targets)
        if (t)
            if (const auto* rule = t->GetCommandMap().FindUpdateRule(id)) {
                (*rule)(ui);
                // The first rule found decides alone: rules of later targets are never asked.
                return ui;
            }
    bool handled = false;
    for (const IKorvexCommandTarget* t : targets) handled = handled || (t && t->GetCommandMap().FindHandler(id));
    ui.Enable(handled);
    return ui;
}

bool CKorvexCommandRouter::Execute(const Targets& targets, int id) {
    if (!Update(targets, id).IsEnabled()) return false;
    for (const IKorvexCommandTarget* t : targets)
        if (t)
            if (const auto* handler = t->GetCommandMap().FindHandler(id)) {
                // A copy: the handler may replace the view that holds it.
                CKorvexCommandMap::Handler run = *handler;
                run();
                return true;
            }
    return false;
}
