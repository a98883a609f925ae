/*
 * Registers the abstract running-state record class with the runtime class system.
 */
#include "Korvex/core/pbp/KorvexGIPRec.h"

IMPLEMENT_ABSTRACT_RUNTIME_CLASS(IKorvexGIPRec, CObject)
