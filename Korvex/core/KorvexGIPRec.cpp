/*
 * Registers IKorvexGIPRec as an abstract runtime class derived from CObject.
 */
#include "KorvexGIPRec.h"

IMPLEMENT_ABSTRACT_RUNTIME_CLASS(IKorvexGIPRec, CObject)
