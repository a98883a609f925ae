#pragma once
// Commands by number, as menus, toolbar buttons and keys give them. Each
// command target (the active view, the main window, the application) keeps
// a map from command ids to a handler and an update rule; a command is
// routed through the targets in that order. Qt-free, so the rules can be
// asked without any window.
//
// Update: the first target with an update rule for the id decides (enable,
// check); without one, the command is enabled when some target handles it
// and disabled when none does. A command runs only when its update leaves it
// enabled, so no key or stale button fires a disabled command.

#include <functional>
#include <map>
#include <vector>

// What an update rule sets for one command.
class CKorvexCmdUI {
public:
    explicit CKorvexCmdUI(int id) : m_id(id) {}
    int GetID() const { return m_id; }
    void Enable(bool on = true) { m_enabled = on; }
    void SetCheck(int check = 1) {
        m_checked = check != 0;
        m_checkSet = true;
    }
    bool IsEnabled() const { return m_enabled; }
    bool IsChecked() const { return m_checked; }
    // Whether a rule said anything about the check mark.
    bool IsCheckSet() const { return m_checkSet; }

private:
    int m_id;
    bool m_enabled = true;
    bool m_checked = false;
    bool m_checkSet = false;
};

// One target's map. The first entry of an id stays: a later registration of
// the same id for the same purpose is ignored.
class CKorvexCommandMap {
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<void(CKorvexCmdUI&)>;

    void OnCommand(int id, Handler handler) { m_handlers.emplace(id, std::move(handler)); }
    void OnUpdate(int id, UpdateRule rule) { m_rules.emplace(id, std::move(rule)); }
    const Handler* FindHandler(int id) const;
    const UpdateRule* FindUpdateRule(int id) const;

private:
    std::map<int, Handler> m_handlers;
    std::map<int, UpdateRule> m_rules;
};

class IKorvexCommandTarget {
public:
    virtual ~IKorvexCommandTarget() = default;
    virtual const CKorvexCommandMap& GetCommandMap() const = 0;
};

class CKorvexCommandRouter {
public:
    // Targets in routing order; null entries are skipped.
    using Targets = std::vector<const IKorvexCommandTarget*>;

    // The command's state now.
    static CKorvexCmdUI Update(const Targets& targets, int id);
    // Runs the command when it is enabled; true when a handler ran.
    static bool Execute(const Targets& targets, int id);
};
