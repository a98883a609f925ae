/*
 * Registers GIPRec for runtime typing and gives it an empty Serialize, plus copy and equality that
 * act only when the other record is a GIPRec.
 */
#include "Volleyball/model/GIPRec.h"

#include "Platform/Archive.h"

IMPLEMENT_RUNTIME_CLASS(GIPRec, IKorvexGIPRec, 270, true)

void GIPRec::Serialize(CArchive& ar) { (void)ar; }

void GIPRec::CopyFrom(const IKorvexGIPRec& other) {
    if (auto* o = dynamic_cast<const GIPRec*>(&other)) *this = *o;
}

bool GIPRec::IsEqual(const IKorvexGIPRec& other) const {
    auto* o = dynamic_cast<const GIPRec*>(&other);
    return o && *this == *o;
}
