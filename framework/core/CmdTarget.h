#pragma once
// Command routing by number. A target answers the commands it mapped; the frame asks
// the chain view, document, child frame, main frame, application in turn. A command that
// no target answers is disabled everywhere (menu item, tool button, key).
#include <functional>
#include <string>
#include <unordered_map>

class CCmdUI {
public:
    explicit CCmdUI(unsigned id) : m_nID(id) {}
    void Enable(bool enable = true) { m_bEnabled = enable; }
    void SetCheck(int check = 1) { m_nCheck = check; }
    void SetText(std::string text) { m_strText = std::move(text); m_bTextSet = true; }

    unsigned m_nID;
    bool m_bEnabled = false;
    int m_nCheck = 0;
    bool m_bTextSet = false;
    std::string m_strText;
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    /// Runs the command if this target answers it; true when it did.
    virtual bool OnCmdMsg(unsigned id);
    /// True when this target answers the command; `ui` then holds its state (a plain
    /// handler without an enabling handler means enabled, without a check mark).
    virtual bool OnUpdateCmdMsg(CCmdUI& ui);

protected:
    void MapCommand(unsigned id, std::function<void()> handler);
    void MapUpdate(unsigned id, std::function<void(CCmdUI&)> update);

private:
    struct Entry {
        std::function<void()> handler;
        std::function<void(CCmdUI&)> update;
    };
    std::unordered_map<unsigned, Entry> m_map;
};
