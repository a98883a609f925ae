/*
 * Points the open match's record building at this factory, which must stay alive until Uninstall
 * clears it.
 */
#include "Korvex/core/shell/KorvexDBRecordFactory.h"

#include "Korvex/core/records/KorvexActiveComp.h"

void CKorvexDBRecordFactory::Install() {
    GKorvexActiveCompClient::SetCompRecFactory([this] { return NewCompetitionRecord(); });
}

void CKorvexDBRecordFactory::Uninstall() { GKorvexActiveCompClient::SetCompRecFactory(nullptr); }
