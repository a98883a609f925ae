/*
 * Switches the calling thread to one shared C locale, restoring its previous locale on
 * destruction.
 */
#include "Platform/CLocaleScope.h"

#include <locale.h>

CCLocaleScope::CCLocaleScope() {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    m_previous = uselocale(cLocale);
}

CCLocaleScope::~CCLocaleScope() { uselocale(static_cast<locale_t>(m_previous)); }
