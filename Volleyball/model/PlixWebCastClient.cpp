/*
 * Keeps the installed webcast client in one file-level pointer; nullptr means none.
 */
#include "PlixWebCastClient.h"

namespace {

IPlixWebCastClient* g_webCast = nullptr;

}  // namespace

IPlixWebCastClient* GPlixWebCastClient::GetWebCast() { return g_webCast; }

void GPlixWebCastClient::SetWebCast(IPlixWebCastClient* client) { g_webCast = client; }
