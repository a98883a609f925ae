#pragma once
// The C locale for the calling thread while a scope lives (other threads
// keep theirs): for a library that writes numbers with the C library's
// printf, such as libxml2 turning an XPath number into text inside a
// stylesheet. Inside the running program Qt has set the user's locale, and
// such a library would write "7,5" under a German one.

class CCLocaleScope {
public:
    CCLocaleScope();
    ~CCLocaleScope();
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
    void* m_previous;  // the thread's locale_t before
};
