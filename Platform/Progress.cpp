/*
 * Keeps the stage's title, total, position and text, calling Changed after each change so a
 * derived indicator can redraw.
 */
#include "Platform/Progress.h"

#include <algorithm>

void CProgress::Begin(const std::string& title, long long total) {
    m_title = title;
    m_total = std::max(0LL, total);
    m_position = 0;
    m_text.clear();
    Changed();
}

void CProgress::SetPosition(long long position) {
    // With total 10, a position of 15 gives 10; with total 0 only the floor of 0 holds.
    m_position = std::max(0LL, m_total > 0 ? std::min(position, m_total) : position);
    Changed();
}

void CProgress::SetText(const std::string& text) {
    m_text = text;
    Changed();
}
