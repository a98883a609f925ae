#pragma once
// The progress of long work (a report run, an import, an export), shown
// through the UI service: a bar with a Cancel button in the program, nothing
// on the console, a script in tests. The work asks IsCancelled between steps
// and, when it is, stops cleanly: it undoes what it began and reports that
// it was cancelled, not that it failed.
//
// User-interface thread: the program's dialog keeps the screen alive while
// the work reports to it.

#include <string>

class IProgress {
public:
    // The indicator goes away with the object.
    virtual ~IProgress() = default;
    // Starts a stage of the work: what it is and how many steps it has (0
    // when that is not known: the indicator only shows that work goes on).
    virtual void Begin(const std::string& title, long long total) = 0;
    // The steps done in the stage; kept between 0 and the total.
    virtual void SetPosition(long long position) = 0;
    virtual void Step(long long steps = 1) = 0;
    // A line on what is being done now ("Match 3 of 12").
    virtual void SetText(const std::string& text) = 0;
    // True once the user asked to stop.
    virtual bool IsCancelled() = 0;
};

// A progress that keeps its state and shows nothing: what the console gives,
// and the base of the ones that show it.
class CProgress : public IProgress {
public:
    void Begin(const std::string& title, long long total) override;
    void SetPosition(long long position) override;
    void Step(long long steps = 1) override { SetPosition(m_position + steps); }
    void SetText(const std::string& text) override;
    bool IsCancelled() override { return m_cancelled; }
    // The user's Cancel.
    void Cancel() { m_cancelled = true; }

    const std::string& GetTitle() const { return m_title; }
    long long GetTotal() const { return m_total; }
    long long GetPosition() const { return m_position; }
    const std::string& GetText() const { return m_text; }

protected:
    // After every change: a progress that shows itself redraws here.
    virtual void Changed() {}

private:
    std::string m_title;
    std::string m_text;
    long long m_total = 0;
    long long m_position = 0;
    bool m_cancelled = false;
};
