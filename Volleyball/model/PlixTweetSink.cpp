/*
 * Keeps the installed tweet sink in one file-level pointer, nullptr until set.
 */
#include "Volleyball/model/PlixTweetSink.h"

namespace {

IPlixTweetSink* g_sink = nullptr;

}  // namespace

IPlixTweetSink* GPlixTweetSink::Get() { return g_sink; }

void GPlixTweetSink::Set(IPlixTweetSink* sink) { g_sink = sink; }
